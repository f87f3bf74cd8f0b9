#pragma once
// The two real back ends: the embedded service (the store in this process, on a
// worker thread) and the client of zunquenzo-server (HTTP or HTTPS). Both send
// the same JSON requests on one worker thread and answer through the engine's
// posted calls, with the time-out of BackendAnswers.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/hosted/BackendService.h"
#include "platform/hosted/BackendStore.h"
#include "platform/serial/Json.h"

namespace platform {

// Carries one request on the worker thread and returns the answer JSON.
class BackendTransport {
public:
    virtual ~BackendTransport() = default;
    virtual Json Call(const std::string& op, const std::string& token, Json& body) = 0;
    // A transport that answers on the main thread at once (the scripted double);
    // its null answer means "never answered".
    virtual bool OnMainThread() const { return false; }
};

class BackendClient : public IBackendService {
public:
    BackendClient(std::unique_ptr<BackendTransport> transport, double timeoutSeconds);
    // Waits for the request being carried; requests still queued are dropped
    // (their time-outs answer them).
    ~BackendClient() override;

    BackendAnswers& Answers() { return answers_; }

    bool HasSession() const override { return !token_->empty(); }
    std::string SessionToken() const override { return *token_; }
    void ForgetSession() override { WipeSecret(*token_); }

    void RegisterWithEmail(std::string email, std::string password,
                           BackendCallback<BackendNone> done) override;
    void LoginWithEmail(std::string email, std::string password,
                        BackendCallback<BackendSession> done) override;
    void LoginWithToken(std::string token, BackendCallback<BackendSession> done) override;
    void LogOut(BackendCallback<BackendNone> done) override;
    void SendRecoveryMail(std::string email, BackendCallback<BackendNone> done) override;
    void GetAccountInfo(BackendCallback<BackendAccountInfo> done) override;
    void UpdateDisplayName(std::string name, BackendCallback<std::string> done) override;
    void ListFiles(BackendCallback<std::vector<BackendFileEntry>> done) override;
    void DownloadFile(std::string handle, BackendCallback<std::string> done) override;
    void BeginUpload(std::vector<std::string> names,
                     BackendCallback<std::vector<BackendUploadSlot>> done) override;
    void PutFile(std::string handle, std::string bytes, BackendCallback<BackendNone> done) override;
    void FinalizeUpload(std::vector<std::string> names, BackendCallback<BackendNone> done) override;
    void AbortUpload(std::vector<std::string> names, BackendCallback<BackendNone> done) override;
    void UpdateStatistics(std::vector<BackendStatistic> stats,
                          BackendCallback<BackendNone> done) override;
    void GetStatistics(std::vector<std::string> names,
                       BackendCallback<std::vector<BackendStatistic>> done) override;
    void GetLeaderboard(std::string statistic, int startPosition, int maxCount,
                        BackendCallback<BackendLeaderboard> done) override;
    void GetLeaderboardAroundPlayer(std::string statistic, int maxCount,
                                    BackendCallback<BackendLeaderboard> done) override;
    void GetCatalogItems(BackendCallback<std::vector<BackendCatalogItem>> done) override;
    void GetInventory(BackendCallback<std::vector<BackendInventoryItem>> done) override;
    void ConsumeItem(std::string instanceId, int count, BackendCallback<int> done) override;
    void UpdateUserData(std::map<std::string, std::string> data,
                        BackendCallback<BackendNone> done) override;
    void GetUserData(std::vector<std::string> keys,
                     BackendCallback<std::map<std::string, std::string>> done) override;
    void GetTime(BackendCallback<std::int64_t> done) override;

protected:
    BackendTransport& transport() { return *transport_; }

private:
    struct Worker;
    enum class Session { None, Needed };
    template <class T, class Decode>
    void Send(const char* op, Json body, Session session, BackendCallback<T> done, Decode decode,
              std::string token = {});
    BackendCallback<BackendSession> KeepSession(BackendCallback<BackendSession> done);

    BackendAnswers answers_;
    std::shared_ptr<std::string> token_ = std::make_shared<std::string>();
    std::unique_ptr<BackendTransport> transport_;
    std::unique_ptr<Worker> worker_;  // last: stopped before the transport goes
};

// The embedded service: no set-up for the player.
class LocalBackendService : public BackendClient {
public:
    static constexpr const char* kDatabaseFile = "backend.db";
    // The database in the data folder, with the product's Argon2id cost.
    LocalBackendService();
    explicit LocalBackendService(BackendStore::Options options,
                                 double timeoutSeconds = BackendAnswers::kDefaultTimeoutSeconds);
    // Thread-safe: tests and tools may use it directly.
    BackendStore& Store();
};

// The client of zunquenzo-server.
class HttpBackendService : public BackendClient {
public:
    struct Options {
        std::string url;     // http://HOST:PORT or https://HOST:PORT
        std::string caFile;  // for https: the certificates to trust (default: the system's)
        double timeoutSeconds = BackendAnswers::kDefaultTimeoutSeconds;
    };
    // Throws std::invalid_argument for an address it may not use (UrlProblem).
    explicit HttpBackendService(Options options);
    // Why a --backend value cannot be used, or "" when it can: the form is
    // http(s)://HOST[:PORT], and plain http only to this machine's loopback, so
    // that passwords, sessions and saves never cross a network in clear.
    static std::string UrlProblem(const std::string& url);
    static bool ValidUrl(const std::string& url);
};

}  // namespace platform
