#pragma once
// The back end's store on PostgreSQL, for zunquenzo-server processes that share
// one database: the same contract as the SQLite BackendStore, with every state
// that must hold across processes (sessions, the log-in throttle, pending
// uploads, prizes, reset codes) kept in the database and changed in
// transactions. The schema is made and upgraded by the store itself.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/hosted/BackendStore.h"
#include "platform/hosted/BackendStoreApi.h"
#include "platform/hosted/StoreShared.h"

namespace platform {

namespace pg {
class Connection;
}

class PgBackendStore : public BackendStoreApi {
public:
    // The schema version this store writes; a database of a newer one is refused.
    static constexpr int kSchemaVersion = 2;

    // `conninfo` is a libpq connection string or URI; its password, if any, comes
    // from libpq's environment or password file. The options are the SQLite
    // store's, but for `database`. Connects, makes or upgrades the schema, and
    // throws std::runtime_error when it cannot.
    PgBackendStore(const std::string& conninfo, BackendStore::Options options,
                   int connections = 8);
    ~PgBackendStore() override;
    PgBackendStore(const PgBackendStore&) = delete;
    PgBackendStore& operator=(const PgBackendStore&) = delete;

    std::int64_t NowMs() const { return options_.clockMs(); }

    BackendResult<BackendNone> Register(std::string email, std::string password,
                                        const std::string& origin = {}) override;
    BackendResult<BackendSession> LoginWithEmail(std::string email, std::string password) override;
    BackendResult<BackendSession> LoginWithToken(const std::string& token) override;
    BackendResult<BackendNone> LogOut(const std::string& token) override;
    BackendResult<BackendNone> SendRecoveryMail(const std::string& email) override;
    void SetRecoveryLinkBase(const std::string& url) override;
    bool ResetCodeLive(const std::string& resetCode) override;
    BackendResult<BackendNone> ResetPassword(const std::string& resetCode,
                                             std::string newPassword) override;
    BackendResult<BackendAccountInfo> GetAccountInfo(const std::string& token) override;
    BackendResult<std::string> UpdateDisplayName(const std::string& token,
                                                 const std::string& name) override;

    BackendResult<std::vector<BackendFileEntry>> ListFiles(const std::string& token) override;
    BackendResult<std::string> DownloadFile(const std::string& token,
                                            const std::string& handle) override;
    BackendResult<std::vector<BackendUploadSlot>> BeginUpload(
        const std::string& token, const std::vector<std::string>& names) override;
    BackendResult<BackendNone> PutFile(const std::string& token, const std::string& handle,
                                       const std::string& bytes) override;
    BackendResult<BackendNone> FinalizeUpload(const std::string& token,
                                              const std::vector<std::string>& names) override;
    BackendResult<BackendNone> AbortUpload(const std::string& token,
                                           const std::vector<std::string>& names) override;

    BackendResult<BackendNone> UpdateStatistics(const std::string& token,
                                                const std::vector<BackendStatistic>& stats) override;
    BackendResult<std::vector<BackendStatistic>> GetStatistics(
        const std::string& token, const std::vector<std::string>& names) override;
    BackendResult<BackendLeaderboard> GetLeaderboard(const std::string& statistic,
                                                     int startPosition, int maxCount) override;
    BackendResult<BackendLeaderboard> GetLeaderboardAroundPlayer(const std::string& token,
                                                                 const std::string& statistic,
                                                                 int maxCount) override;

    BackendResult<std::vector<BackendCatalogItem>> GetCatalogItems() override;
    BackendResult<std::vector<BackendInventoryItem>> GetInventory(const std::string& token) override;
    BackendResult<int> ConsumeItem(const std::string& token, const std::string& instanceId,
                                   int count) override;

    BackendResult<BackendNone> UpdateUserData(
        const std::string& token, const std::map<std::string, std::string>& data) override;
    BackendResult<std::map<std::string, std::string>> GetUserData(
        const std::string& token, const std::vector<std::string>& keys) override;

    BackendResult<std::int64_t> GetTime() override;

    BackendResult<int> SeedCatalogue(const std::string& jsonText) override;
    BackendResult<std::string> GrantItem(const std::string& email, const std::string& itemId,
                                         int uses) override;

private:
    class Lease;
    void Migrate(pg::Connection& c);
    std::unique_ptr<pg::Connection> Take();
    void Give(std::unique_ptr<pg::Connection> c);
    template <class T, class F>
    BackendResult<T> WithAccount(const std::string& token, F&& f);
    std::optional<std::int64_t> Authenticate(pg::Connection& c, const std::string& token);
    bool KnownBoard(const std::string& statistic) const;
    // Inside the caller's transaction: takes one of `limit` uses of a subject
    // within a sliding window; false when they are all taken. The subject's
    // lock holds the count and the use together across every process.
    bool TakeRate(pg::Connection& c, const char* kind, const std::string& subject, int limit,
                  std::int64_t windowMs);
    // Drops what has expired, at most once a minute per process.
    void Sweep(pg::Connection& c);
    BackendResult<BackendSession> OpenSession(pg::Connection& c, std::int64_t account);
    // Inside the caller's transaction: the boards' counting trees take these
    // changes, in the order given.
    void CountOnBoards(pg::Connection& c,
                       const std::vector<std::pair<std::string, storeshared::BucketChange>>& changes);
    // `count` rows of one week's board from `start`, inside one snapshot.
    BackendLeaderboard Page(pg::Connection& c, const std::string& statistic, std::int64_t week,
                            int start, int count);

    std::string conninfo_;
    BackendStore::Options options_;
    int maxConnections_;
    std::mutex poolMutex_;
    std::condition_variable poolFree_;
    std::vector<std::unique_ptr<pg::Connection>> idle_;
    int open_ = 0;
    storeshared::DummyHash dummy_;
    std::mutex linkMutex_;
    std::string linkBase_;
    std::atomic<std::int64_t> lastSweepMs_{0};
};

}  // namespace platform
