#pragma once
// The back end's service code: accounts, sessions, files, statistics, prizes and
// player data in one SQLite database. Synchronous and thread-safe; the embedded
// service runs it on its worker thread and zunquenzo-server behind HTTP.
//
// Passwords are hashed with Argon2id and wiped once used; session tokens are
// random and kept only as hashes, with an expiry; every account operation takes
// the account from the session token; all SQL has bound parameters only.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <condition_variable>
#include <string>
#include <vector>

#include "platform/hosted/BackendService.h"
#include "platform/hosted/StoreShared.h"
#include "platform/hosted/BackendStoreApi.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class BackendStore : public BackendStoreApi {
public:
    struct Options {
        std::filesystem::path database;
        // Argon2id cost; the defaults are libsodium's interactive limits.
        unsigned long long opsLimit;
        std::size_t memLimit;
        // Unix milliseconds; the system clock unless set.
        std::function<std::int64_t()> clockMs;
        // The server writes recovery mails into this owner-only folder; without
        // one (the embedded service) every recovery request answers MailNotAvailable.
        std::filesystem::path outbox;
        // Password checks per e-mail within the window, counted before the check
        // (whether the e-mail has an account or not); a right password clears them.
        int maxLoginTries = 5;
        std::int64_t loginWindowMs = 5 * 60 * 1000;
        std::int64_t sessionLifetimeMs = 30LL * 24 * 3600 * 1000;
        std::int64_t resetLifetimeMs = 60 * 60 * 1000;
        // An upload begun and never finalised (a kill, a lost network) goes after this.
        std::int64_t uploadLifetimeMs = 15 * 60 * 1000;
        // Rate limits per hour; 0 turns one off. Registrations count per network
        // address of origin (none is given by the embedded service: one player).
        int recoveryMailsPerAddressPerHour = 3;
        int registrationsPerOriginPerHour = 10;
        // What one account may keep: files (finished and pending) and their bytes.
        int maxFilesPerAccount = 8;
        std::int64_t maxBytesPerAccount = 8LL * 1024 * 1024;
        // The boards statistics may be written to and read from; empty: any name of
        // the three forms (ValidStatisticName). See BoardsOfContent.
        std::set<std::string> boards;
        // The time answered never runs backwards, also across restarts (the latest
        // answer is kept in the database): the embedded service's clock.
        bool clockNeverBack = false;
        // Connections that serve reads side by side with the one writer.
        int readConnections = 4;
        // Each statement's SQL text as SQLite runs it, before any bound value
        // (an audit of what reaches SQL); none unless set.
        std::function<void(const std::string&)> onStatement;
    };
    static Options Defaults(const std::filesystem::path& database);
    // The cheapest Argon2id cost, so that test suites stay quick. Never the product's.
    static Options ForTests(const std::filesystem::path& database);

    // Opens or creates the database (WAL, foreign keys on, owner-only); throws
    // std::runtime_error when it cannot.
    explicit BackendStore(Options options);
    ~BackendStore();
    BackendStore(const BackendStore&) = delete;
    BackendStore& operator=(const BackendStore&) = delete;

    const Options& options() const { return options_; }
    std::int64_t NowMs() const { return options_.clockMs(); }

    // Accounts. The password arguments are wiped before these return.
    // `origin`: the network address the request came from ("" for the embedded service).
    BackendResult<BackendNone> Register(std::string email, std::string password,
                                        const std::string& origin = {});
    BackendResult<BackendSession> LoginWithEmail(std::string email, std::string password);
    BackendResult<BackendSession> LoginWithToken(const std::string& token);
    BackendResult<BackendNone> LogOut(const std::string& token);
    BackendResult<BackendNone> SendRecoveryMail(const std::string& email);
    // The link a recovery mail carries; zunquenzo-server serves the page there.
    void SetRecoveryLinkBase(const std::string& url);
    // Sets a new password with the single-use code of a recovery mail; every
    // session of the account is revoked.
    BackendResult<BackendNone> ResetPassword(const std::string& resetCode, std::string newPassword);
    // Whether a recovery code is still unused and within its hour.
    bool ResetCodeLive(const std::string& resetCode);
    BackendResult<BackendAccountInfo> GetAccountInfo(const std::string& token);
    BackendResult<std::string> UpdateDisplayName(const std::string& token, const std::string& name);

    // Files.
    BackendResult<std::vector<BackendFileEntry>> ListFiles(const std::string& token);
    BackendResult<std::string> DownloadFile(const std::string& token, const std::string& handle);
    BackendResult<std::vector<BackendUploadSlot>> BeginUpload(
        const std::string& token, const std::vector<std::string>& names);
    BackendResult<BackendNone> PutFile(const std::string& token, const std::string& handle,
                                       const std::string& bytes);
    BackendResult<BackendNone> FinalizeUpload(const std::string& token,
                                              const std::vector<std::string>& names);
    BackendResult<BackendNone> AbortUpload(const std::string& token,
                                           const std::vector<std::string>& names);

    // Statistics and leaderboards.
    BackendResult<BackendNone> UpdateStatistics(const std::string& token,
                                                const std::vector<BackendStatistic>& stats);
    BackendResult<std::vector<BackendStatistic>> GetStatistics(
        const std::string& token, const std::vector<std::string>& names);
    BackendResult<BackendLeaderboard> GetLeaderboard(const std::string& statistic,
                                                     int startPosition, int maxCount);
    BackendResult<BackendLeaderboard> GetLeaderboardAroundPlayer(const std::string& token,
                                                                 const std::string& statistic,
                                                                 int maxCount);

    // Prizes.
    BackendResult<std::vector<BackendCatalogItem>> GetCatalogItems();
    BackendResult<std::vector<BackendInventoryItem>> GetInventory(const std::string& token);
    BackendResult<int> ConsumeItem(const std::string& token, const std::string& instanceId,
                                   int count);

    // Player data.
    BackendResult<BackendNone> UpdateUserData(const std::string& token,
                                              const std::map<std::string, std::string>& data);
    BackendResult<std::map<std::string, std::string>> GetUserData(
        const std::string& token, const std::vector<std::string>& keys);

    BackendResult<std::int64_t> GetTime();

    // Operator commands. The catalogue file is a JSON list of
    // {"itemId", "itemClass", "customData": {string members}}; it replaces the
    // catalogue and answers the number of items.
    BackendResult<int> SeedCatalogue(const std::string& jsonText);
    // Grants `uses` of a catalogue item to the account with that e-mail;
    // answers the new instance id.
    BackendResult<std::string> GrantItem(const std::string& email, const std::string& itemId,
                                         int uses);

    // The boards of the game's content folder (its campaign.json and
    // challenges.json): every campaign level, every challenge and the weekly
    // online board. None, with the reason in `error`, when they cannot be read.
    static std::optional<std::set<std::string>> BoardsOfContent(
        const std::filesystem::path& folder, std::string& error);

    // Input rules, also used by clients for early checks.
    static bool ValidEmail(const std::string& email);
    static bool ValidPassword(const std::string& password);
    static bool ValidDisplayName(const std::string& name);
    // Two names are the same name when these keys are equal (case and
    // composition folded).
    static std::string DisplayNameKey(const std::string& name);
    static bool ValidStatisticName(const std::string& name);
    static bool ValidFileName(const std::string& name);
    // The week number of a Unix time in milliseconds, weeks from Monday 00:00 UTC.
    static std::int64_t WeekOf(std::int64_t unixMs);

    static constexpr std::size_t kMaxFileBytes = 4 * 1024 * 1024;
    static constexpr std::size_t kMaxNamesPerRequest = 10;
    static constexpr std::size_t kMaxStatsPerRequest = 25;
    static constexpr int kMaxLeaderboardCount = 100;
    static constexpr std::size_t kMaxUserDataPairs = 10;
    static constexpr std::size_t kMaxUserDataKey = 64;
    static constexpr std::size_t kMaxUserDataValue = 16 * 1024;

private:
    class Statement;
    struct Conn;
    struct Tx;
    struct Using;
    class Reader;
    // A statement of the connection this thread is using (see Using).
    Statement& Prepare(const char* sql);
    void Exec(const char* sql);
    std::int64_t Changes();
    std::unique_ptr<Conn> Open(bool reader);
    void Migrate();
    using BoardPlace = storeshared::BoardPlace;
    // Under the writer: the rank structure of a board follows one entry from
    // one place to another (none: a new entry, or one leaving).
    void MoveOnBoard(const std::string& statistic, const BoardPlace* from, const BoardPlace* to);
    // The 0-based position of an entry on its board.
    std::int64_t Position(const std::string& statistic, std::int64_t week, std::int64_t value,
                          std::int64_t updatedMs, std::int64_t account);
    // `count` rows of one week's board from `start`.
    BackendLeaderboard Page(const std::string& statistic, std::int64_t week, int start, int count);
    bool KnownBoard(const std::string& statistic) const;
    // Under the writer, inside a transaction: takes one of `limit` uses of a
    // subject within a sliding window; false when they are all taken.
    bool TakeRate(const char* kind, const std::string& subject, int limit, std::int64_t windowMs);
    // Under the writer: drops what has expired, at most once a minute.
    void Sweep();
    // The account of a live session, or none.
    std::optional<std::int64_t> Authenticate(const std::string& token);
    BackendResult<BackendSession> OpenSession(std::int64_t account);
    std::string HashPassword(const std::string& password) const;
    const std::string& DummyHash();
    template <class T, class F>
    BackendResult<T> Guarded(F&& f);
    // Under the writer, with the session's account (refused without a live session).
    template <class T, class F>
    BackendResult<T> WithAccount(const std::string& token, F&& f);
    // On a read connection, in one snapshot, with the session's account.
    template <class T, class F>
    BackendResult<T> ReadWithAccount(const std::string& token, F&& f);

    Options options_;
    std::unique_ptr<Conn> writer_;
    std::mutex mutex_;  // the writer's
    std::vector<std::unique_ptr<Conn>> readers_;
    std::vector<Conn*> idleReaders_;
    std::mutex readersMutex_;
    std::condition_variable readerFree_;
    std::mutex dummyMutex_;
    std::string dummyHash_;
    std::string recoveryLinkBase_;
    std::int64_t lastSweepMs_ = 0;
};

}  // namespace platform
