#pragma once
// The game back end as the game sees it: accounts, per-account files,
// statistics and leaderboards, a prize catalogue with an inventory, player
// data and the service's clock.
//
// Every request is answered exactly once, in a later frame, on the main thread
// (through the engine's posted calls), never inside the call. A request that
// has no answer within the time-out is answered with BackendCode::Timeout, and
// an answer that comes after that is dropped. The service keeps the session it
// was given by the last log-in in memory; every account operation acts on that
// session's account only, which the service takes from the session itself.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Engine;

// Answer codes of the back end, all in one place.
namespace BackendCode {
inline constexpr int Ok = 0;
inline constexpr int InvalidRequest = 1000;      // malformed or over a size cap
inline constexpr int NotLoggedIn = 1001;         // no session in this client
inline constexpr int SessionRejected = 1002;     // the session is unknown, expired or revoked
inline constexpr int InvalidCredentials = 1003;  // unknown e-mail or wrong password (one answer)
inline constexpr int EmailTaken = 1004;
inline constexpr int InvalidEmail = 1005;
inline constexpr int InvalidPassword = 1006;  // under 6 or over 128 bytes
inline constexpr int TooManyAttempts = 1007;  // failed log-ins are throttled
inline constexpr int NameTaken = 1008;
inline constexpr int InvalidName = 1009;
inline constexpr int InvalidStatistic = 1010;
inline constexpr int NotFound = 1011;  // no such file, upload or item of this account
inline constexpr int NoUsesLeft = 1012;
inline constexpr int NoPendingUpload = 1013;
inline constexpr int MailNotAvailable = 1014;
inline constexpr int InternalError = 1015;
inline constexpr int NameNeeded = 1016;       // scores need the account's display name first
inline constexpr int TooManyRequests = 1017;  // over a rate limit (recovery mails, registrations)
inline constexpr int QuotaExceeded = 1018;    // over what one account may store
inline constexpr int Busy = 1030;  // the server is at capacity for this kind of request: try again shortly
inline constexpr int Timeout = 1123;        // no answer in time, or the service is unreachable
inline constexpr int UploadPending = 1350;  // an upload of that file is already pending
}  // namespace BackendCode

// A short name of a code, for error reports ("Timeout", "UploadPending", ...).
const char* BackendCodeName(int code);

struct BackendNone {};

template <class T>
struct BackendResult {
    int code = BackendCode::Ok;
    std::string report;  // printable; never holds a password or a token
    T value{};
    bool Ok() const { return code == BackendCode::Ok; }
    static BackendResult Fail(int code, std::string report = {}) {
        BackendResult r;
        r.code = code;
        r.report = report.empty() ? BackendCodeName(code) : std::move(report);
        return r;
    }
    static BackendResult Success(T value) {
        BackendResult r;
        r.value = std::move(value);
        return r;
    }
};

template <class T>
using BackendCallback = std::function<void(const BackendResult<T>&)>;

struct BackendSession {
    std::string sessionToken;  // random; the service keeps only its hash
    std::string accountId;     // also the entity id of the files
    std::string entityType = "title_player_account";
    std::int64_t expiresUnix = 0;
};

struct BackendAccountInfo {
    std::string accountId;
    std::string displayName;  // empty: none yet
};

struct BackendFileEntry {
    std::string name;
    std::string downloadHandle;  // opaque; resolved only for the session's account
    std::int64_t size = 0;
};

struct BackendUploadSlot {
    std::string name;
    std::string uploadHandle;  // opaque; resolved only for the session's account
};

struct BackendStatistic {
    std::string name;
    int value = 0;
};

struct BackendLeaderboardEntry {
    std::string displayName;
    int position = 0;  // 0-based
    int value = 0;
};

struct BackendLeaderboard {
    std::string statisticName;  // the request this answers
    int startPosition = 0;
    std::vector<BackendLeaderboardEntry> entries;
};

struct BackendCatalogItem {
    std::string itemId;
    std::string itemClass;
    std::string customData;  // a JSON object of strings
};

struct BackendInventoryItem {
    std::string itemId;
    std::string instanceId;
    std::string itemClass;
    int remainingUses = 0;
};

class IBackendService {
public:
    virtual ~IBackendService() = default;

    // The session this client holds (kept in memory only).
    virtual bool HasSession() const = 0;
    virtual std::string SessionToken() const = 0;
    // Forgets the session here without telling the service.
    virtual void ForgetSession() = 0;

    // Accounts. Passwords are wiped from the given strings' copies once used.
    virtual void RegisterWithEmail(std::string email, std::string password,
                                   BackendCallback<BackendNone> done) = 0;
    virtual void LoginWithEmail(std::string email, std::string password,
                                BackendCallback<BackendSession> done) = 0;
    virtual void LoginWithToken(std::string token, BackendCallback<BackendSession> done) = 0;
    // Revokes the session on the service and forgets it here at once.
    virtual void LogOut(BackendCallback<BackendNone> done) = 0;
    // The same answer whether or not the e-mail has an account.
    virtual void SendRecoveryMail(std::string email, BackendCallback<BackendNone> done) = 0;
    virtual void GetAccountInfo(BackendCallback<BackendAccountInfo> done) = 0;
    // Answers the name as set.
    virtual void UpdateDisplayName(std::string name, BackendCallback<std::string> done) = 0;

    // Files of the session's account.
    virtual void ListFiles(BackendCallback<std::vector<BackendFileEntry>> done) = 0;
    virtual void DownloadFile(std::string handle, BackendCallback<std::string> done) = 0;
    virtual void BeginUpload(std::vector<std::string> names,
                             BackendCallback<std::vector<BackendUploadSlot>> done) = 0;
    virtual void PutFile(std::string handle, std::string bytes,
                         BackendCallback<BackendNone> done) = 0;
    // Commits every named pending upload at once.
    virtual void FinalizeUpload(std::vector<std::string> names,
                                BackendCallback<BackendNone> done) = 0;
    virtual void AbortUpload(std::vector<std::string> names, BackendCallback<BackendNone> done) = 0;

    // Statistics; each is also a leaderboard. Names: "level_classic_N",
    // "challenge_ID", "online_normal" (weekly: values of an earlier week,
    // weeks from Monday 00:00 UTC, read as absent).
    virtual void UpdateStatistics(std::vector<BackendStatistic> stats,
                                  BackendCallback<BackendNone> done) = 0;
    // The session's values; an empty list asks for all of them.
    virtual void GetStatistics(std::vector<std::string> names,
                               BackendCallback<std::vector<BackendStatistic>> done) = 0;
    virtual void GetLeaderboard(std::string statistic, int startPosition, int maxCount,
                                BackendCallback<BackendLeaderboard> done) = 0;
    // Around the session's own entry; empty when it has none.
    virtual void GetLeaderboardAroundPlayer(std::string statistic, int maxCount,
                                            BackendCallback<BackendLeaderboard> done) = 0;

    // Prizes.
    virtual void GetCatalogItems(BackendCallback<std::vector<BackendCatalogItem>> done) = 0;
    virtual void GetInventory(BackendCallback<std::vector<BackendInventoryItem>> done) = 0;
    // Answers the uses left.
    virtual void ConsumeItem(std::string instanceId, int count, BackendCallback<int> done) = 0;

    // Player data of the session's account.
    virtual void UpdateUserData(std::map<std::string, std::string> data,
                                BackendCallback<BackendNone> done) = 0;
    virtual void GetUserData(std::vector<std::string> keys,
                             BackendCallback<std::map<std::string, std::string>> done) = 0;

    // The service's time, Unix milliseconds (UTC); needs no session.
    virtual void GetTime(BackendCallback<std::int64_t> done) = 0;
};

// Clears a secret in place (passwords, tokens) so it does not linger in memory.
void WipeSecret(std::string& secret);

// The back end the game uses: the one installed, else none (the game then runs
// without a back end). Not owned.
class Backend {
public:
    static IBackendService* Current();
    static void Install(IBackendService* service);
};

// Delivers answers: later, on the main thread, exactly once, with a time-out.
// Shared by every implementation of the interface.
class BackendAnswers {
public:
    static constexpr double kDefaultTimeoutSeconds = 15.0;
    explicit BackendAnswers(double timeoutSeconds = kDefaultTimeoutSeconds)
        : timeout_(timeoutSeconds) {}

    // Main thread: arms the time-out of one request and returns its completion,
    // which may be called from any thread, any number of times (only the first
    // call, or the time-out, reaches `done`).
    template <class T>
    std::function<void(BackendResult<T>)> Expect(BackendCallback<T> done) {
        auto once = Arm([done](bool timedOut, void* result) {
            if (!done) return;
            if (timedOut)
                done(BackendResult<T>::Fail(BackendCode::Timeout,
                                            "no answer from the back end in time"));
            else
                done(*static_cast<BackendResult<T>*>(result));
        });
        return [once](BackendResult<T> r) {
            auto shared = std::make_shared<BackendResult<T>>(std::move(r));
            once(std::shared_ptr<void>(shared, shared.get()));
        };
    }

    double TimeoutSeconds() const { return timeout_; }
    void SetTimeoutSeconds(double s) { timeout_ = s; }

private:
    using Deliver = std::function<void(bool timedOut, void* result)>;
    std::function<void(std::shared_ptr<void>)> Arm(Deliver deliver);
    double timeout_;
};

}  // namespace platform
