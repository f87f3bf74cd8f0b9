/*
 * Keeps accounts, sessions, files, scores, prizes and player data in PostgreSQL, leaving races
 * between server processes to row locks, advisory locks and single statements that check and
 * change at once. The constructor brings the schema up to date before the pool gets its first
 * connection. After that an operation does its database work inside Guarded on a Lease, which
 * borrows a pooled connection; most calls made for a player go through WithAccount, which first
 * turns the session token into an account id. Steps that must stand or fall together share a
 * pg::Transaction, and a refusal returns before its Commit. A score write changes the stats row
 * and the board_buckets counts in one transaction, because leaderboard reads work out positions
 * from those counts.
 */
#include "platform/hosted/PgBackendStore.h"

#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <tuple>
#include <stdexcept>

#include "platform/hosted/PgConnection.h"

namespace platform {

using namespace storeshared;
using BoardPlace = storeshared::BoardPlace;
using pg::Params;

namespace {

// The success answer of the operations that have no value to hand back; shared, so it must stay a
// default-made result.
const BackendResult<BackendNone> kOk{};

// Wipes a password when the operation is left, by whichever return or exception. It holds a
// reference, so it must be declared after the string and in a scope the string outlives.
struct WipeOnExit {
    std::string& s;
    ~WipeOnExit() { WipeSecret(s); }
};

// The wall clock in milliseconds since 1970, used when the options bring no clock of their own. It
// can jump either way when the machine's time is set, which Sweep and GetTime allow for.
std::int64_t SystemMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Any number: every server process that upgrades the schema takes this lock
// first, so two starting at once never both create it.
constexpr std::int64_t kSchemaLock = 0x7a71756e7a6f;
// The window of the limits counted per hour: registrations per origin and recovery mails per
// address.
constexpr std::int64_t kHourMs = 60 * 60 * 1000;

// An advisory lock's key for one rate-limit subject.
std::int64_t SubjectLock(const char* kind, const std::string& subject) {
    // The kind is part of what is hashed, so the same subject under "login" and "mail" gets
    // different locks and the two don't wait for each other.
    std::string d = Digest(std::string(kind) + ":" + subject);
    std::int64_t key = 0;
    // Packs the first eight bytes of the digest, the first one highest. The cast to unsigned char
    // matters: a negative char would be sign-extended and set the bits of the bytes already
    // packed. Two subjects that share a key merely wait for each other, since TakeRate counts by
    // kind and subject, not by this key.
    for (int i = 0; i < 8; ++i) key = (key << 8) | static_cast<unsigned char>(d[i]);
    return key;
}

// Each entry upgrades the schema by one version, in order.
const char* const kUpgrades[] = {
    R"(
CREATE TABLE accounts(
  id BIGSERIAL PRIMARY KEY,
  public_id TEXT NOT NULL UNIQUE,
  email TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL,
  display_name TEXT,
  display_name_key TEXT UNIQUE,
  created_ms BIGINT NOT NULL);
CREATE TABLE sessions(
  token_hash BYTEA PRIMARY KEY,
  account BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  expires_ms BIGINT NOT NULL);
CREATE INDEX sessions_account ON sessions(account);
-- One row per use of a rate limit (log-in tries, mails, registrations).
CREATE TABLE rate_events(
  kind TEXT NOT NULL,
  subject BYTEA NOT NULL,
  expires_ms BIGINT NOT NULL);
CREATE INDEX rate_events_subject ON rate_events(kind, subject, expires_ms);
CREATE INDEX rate_events_expiry ON rate_events(expires_ms);
-- The latest time answered, when it must never run back.
CREATE TABLE clock(
  id INTEGER PRIMARY KEY,
  latest_ms BIGINT NOT NULL);
CREATE TABLE password_resets(
  code_hash BYTEA PRIMARY KEY,
  account BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  expires_ms BIGINT NOT NULL);
CREATE INDEX password_resets_account ON password_resets(account);
CREATE TABLE files(
  account BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  body BYTEA NOT NULL,
  updated_ms BIGINT NOT NULL,
  PRIMARY KEY(account, name));
CREATE TABLE uploads(
  handle TEXT PRIMARY KEY,
  account BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  body BYTEA,
  created_ms BIGINT NOT NULL,
  UNIQUE(account, name));
CREATE INDEX uploads_created ON uploads(created_ms);
CREATE TABLE stats(
  account BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  week BIGINT NOT NULL,
  value INTEGER NOT NULL,
  updated_ms BIGINT NOT NULL,
  PRIMARY KEY(account, name));
CREATE INDEX stats_board ON stats(name, week, value DESC, updated_ms, account);
CREATE TABLE catalog(
  item_id TEXT PRIMARY KEY,
  item_class TEXT NOT NULL,
  custom_data TEXT NOT NULL);
CREATE TABLE inventory(
  instance_id TEXT PRIMARY KEY,
  account BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  item_id TEXT NOT NULL,
  uses INTEGER NOT NULL,
  granted_ms BIGINT NOT NULL);
CREATE INDEX inventory_account ON inventory(account, granted_ms);
-- Player data may hold any UTF-8, NUL included, which TEXT refuses.
CREATE TABLE user_data(
  account BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  key BYTEA NOT NULL,
  value BYTEA NOT NULL,
  PRIMARY KEY(account, key));
)",
    // The boards' counting trees (StoreShared), filled from the scores there.
    R"(
CREATE TABLE board_buckets(
  name TEXT NOT NULL,
  week BIGINT NOT NULL,
  level INTEGER NOT NULL,
  parent BIGINT NOT NULL,
  digit INTEGER NOT NULL,
  n BIGINT NOT NULL,
  PRIMARY KEY(name, week, level, parent, digit));
)",
};

// A text array literal for a parameter cast to an array type.
std::string ArrayOf(const std::vector<std::string>& items) {
    // Turns the items a"b and c into {"a\"b","c"}, and an empty list into {}. Quoting every item
    // keeps commas, braces and the word NULL plain text to the array parser.
    std::string out = "{";
    for (const auto& item : items) {
        // Past the first item the text is longer than the opening brace, even if that item was
        // empty, because its two quotes are there.
        if (out.size() > 1) out += ',';
        out += '"';
        for (char ch : item) {
            // Inside quotes these two characters are the ones with a meaning of their own, so a
            // backslash goes before them.
            if (ch == '"' || ch == '\\') out += '\\';
            out += ch;
        }
        out += '"';
    }
    return out + "}";
}

}  // namespace

// --- connections ------------------------------------------------------------------

// A connection of the pool for one operation, given back (or dropped when
// broken) at its end.
class PgBackendStore::Lease {
public:
    // May wait for a free connection, or throw when a new one can't be opened; in that case no
    // Lease exists and nothing has to be given back.
    explicit Lease(PgBackendStore& s) : s_(s), c_(s.Take()) {}
    // Objects declared after the Lease die before it. That is why a Transaction is declared below
    // its Lease: it has ended by the time the connection is back in the pool for another thread.
    ~Lease() { s_.Give(std::move(c_)); }
    pg::Connection& operator*() { return *c_; }

private:
    PgBackendStore& s_;
    std::unique_ptr<pg::Connection> c_;
};

// Hands out an idle connection, opens a new one while fewer than maxConnections_ exist, or else
// waits until Give or a failed opening makes room. open_ counts the connections lent out, idle or
// being opened, and changes under poolMutex_.
std::unique_ptr<pg::Connection> PgBackendStore::Take() {
    std::unique_lock<std::mutex> lock(poolMutex_);
    poolFree_.wait(lock, [&] { return !idle_.empty() || open_ < maxConnections_; });
    if (!idle_.empty()) {
        // The most recently returned connection goes out first, so the pool keeps working with few
        // connections when the load is low.
        auto c = std::move(idle_.back());
        idle_.pop_back();
        return c;
    }
    // The place is reserved before the lock is let go. With a maximum of 2 and one connection
    // open, the first thread here makes it 2, and a second one waits instead of opening a third.
    ++open_;
    // Connecting can be slow, so it happens without the lock; other threads can go on taking and
    // giving connections meanwhile.
    lock.unlock();
    try {
        return std::make_unique<pg::Connection>(conninfo_);
    } catch (...) {
        lock.lock();
        // The reserved place is handed back when connecting fails; otherwise each failure would
        // shrink the pool for good, until every caller waited for ever.
        --open_;
        // A thread that waits because the pool looked full can now try to open a connection
        // itself.
        poolFree_.notify_one();
        throw;
    }
}

// Takes back a connection from a Lease. A broken or null one lowers open_ instead of joining
// idle_, which lets Take open a fresh one in its place.
void PgBackendStore::Give(std::unique_ptr<pg::Connection> c) {
    std::lock_guard<std::mutex> lock(poolMutex_);
    // A connection the server dropped (a restart, a kill) is opened anew next time.
    if (c && !c->Broken())
        idle_.push_back(std::move(c));
    else
        --open_;
    // Either branch makes room for one caller, so one waiter is woken: it finds an idle connection
    // or a free place to open one.
    poolFree_.notify_one();
}

// Runs f with a connection and the account the token belongs to, or answers SessionRejected
// without calling it. f must work on the connection it is given: taking a second Lease inside it
// could wait for ever when the pool's maximum is 1. No transaction is open when f starts, so f
// begins its own if it needs one.
template <class T, class F>
BackendResult<T> PgBackendStore::WithAccount(const std::string& token, F&& f) {
    return Guarded<T>([&]() -> BackendResult<T> {
        // A token of the wrong form is refused before a pooled connection is taken for it.
        if (!IsHex(token, 64)) return BackendResult<T>::Fail(BackendCode::SessionRejected);
        Lease c(*this);
        auto account = Authenticate(*c, token);
        if (!account) return BackendResult<T>::Fail(BackendCode::SessionRejected);
        return f(*c, *account);
    });
}

// --- set-up ---------------------------------------------------------------------

PgBackendStore::PgBackendStore(const std::string& conninfo, BackendStore::Options options,
                               int connections)
    : conninfo_(conninfo), options_(std::move(options)), maxConnections_(std::max(1, connections)) {
    // libsodium has to be started before its functions are used. A negative result is the failure;
    // a repeated start in the same process returns 1 and is fine.
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
    if (!options_.clockMs) options_.clockMs = SystemMs;
    // The first connection is made here and not through Take, so a wrong connection string or a
    // failed migration stops construction. No other thread can know the object yet, so open_ and
    // idle_ are changed without the lock.
    auto c = std::make_unique<pg::Connection>(conninfo_);
    ++open_;
    Migrate(*c);
    idle_.push_back(std::move(c));
}

// Defined where pg::Connection is a complete type, which deleting the idle connections requires.
// Leases refer back to the store, so no operation may still be running at this point.
PgBackendStore::~PgBackendStore() = default;

// Reads the schema's version, runs the upgrades still missing and records the new version. A new
// database counts as version 0. kUpgrades[n] leads from version n to n + 1, so an entry already in
// use must keep its place and new ones go at the end.
void PgBackendStore::Migrate(pg::Connection& c) {
    constexpr int known = static_cast<int>(sizeof kUpgrades / sizeof kUpgrades[0]);
    // Adding an upgrade without raising kSchemaVersion, or the other way round, stops the build
    // here.
    static_assert(known == kSchemaVersion);
    // One transaction: a server killed half-way leaves the schema as it was.
    pg::Transaction tx(c);
    // The lock lasts until the transaction ends. It comes before the CREATE TABLE because two
    // sessions running even IF NOT EXISTS at once can collide.
    c.Run("SELECT pg_advisory_xact_lock($1)", Params().Int(kSchemaLock));
    c.Exec("CREATE TABLE IF NOT EXISTS zq_schema(version INTEGER NOT NULL)");
    // Read after the lock is held, so a server that waited for another one's upgrade sees the
    // version that one committed and has nothing left to run.
    auto v = c.Run("SELECT version FROM zq_schema");
    int version = v.Rows() ? static_cast<int>(v.Int(0, 0)) : 0;
    // A server older than the database refuses to start, since it can't know what the later
    // upgrades changed.
    if (version > kSchemaVersion)
        throw std::runtime_error("the database's schema (version " + std::to_string(version) +
                                 ") is newer than this server's (" +
                                 std::to_string(kSchemaVersion) + "): run a newer server");
    // A database at version 1 runs kUpgrades[1] alone; a new one runs them from index 0 on.
    for (int next = version; next < kSchemaVersion; ++next) {
        c.Exec(kUpgrades[next]);
        // The step from version 1 to 2 has just created board_buckets. From now on the trees must
        // agree with stats, so existing scores are counted in before the transaction commits. On a
        // new database stats is empty and nothing is added.
        if (next == 1) {
            // Every score already on a board enters its tree.
            auto rows = c.Run("SELECT name, week, value, updated_ms FROM stats");
            // Adds up in memory first: the buckets near the top of a tree are shared by many
            // scores, and this way each bucket is written once with its total.
            std::map<std::tuple<std::string, std::int64_t, int, std::int64_t, std::int64_t>, int> counts;
            for (int i = 0; i < rows.Rows(); ++i) {
                BoardPlace place{rows.Int(i, 1), rows.Int(i, 2), rows.Int(i, 3)};
                // No old place, just a new one: the moves then describe a score that enters the
                // board and leaves nothing.
                for (const auto& b : BoardMoves(nullptr, &place))
                    counts[{rows.Text(i, 0), b.week, b.level, b.parent, b.digit}] += b.delta;
            }
            std::vector<std::pair<std::string, BucketChange>> changes;
            for (const auto& [k, n] : counts)
                changes.push_back({std::get<0>(k), {std::get<1>(k), std::get<2>(k), std::get<3>(k),
                                                    std::get<4>(k), n}});
            CountOnBoards(c, changes);
        }
    }
    // A new database has no version row yet, so one is inserted; an older one has its row changed.
    // When the versions are equal nothing is written.
    if (version == 0)
        c.Run("INSERT INTO zq_schema(version) VALUES($1)", Params().Int(kSchemaVersion));
    else if (version < kSchemaVersion)
        c.Run("UPDATE zq_schema SET version = $1", Params().Int(kSchemaVersion));
    tx.Commit();
}

// --- accounts -----------------------------------------------------------------------

std::optional<std::int64_t> PgBackendStore::Authenticate(pg::Connection& c,
                                                         const std::string& token) {
    // GetLeaderboardAroundPlayer and LoginWithToken look the session up in their own statements,
    // so a change to what makes a session valid has to be made there too.
    if (!IsHex(token, 64)) return std::nullopt;
    // The table holds digests of the tokens, so the given token is hashed to look it up. A session
    // is dead from the very millisecond in expires_ms, which matches the <= with which Sweep
    // deletes.
    auto r = c.Run("SELECT account FROM sessions WHERE token_hash = $1 AND expires_ms > $2",
                   Params().Bytes(Digest(token)).Int(NowMs()));
    if (!r.Rows()) return std::nullopt;
    return r.Int(0, 0);
}

// With no boards configured, any well-formed statistic name counts as a board; with a list, just
// the names on it do.
bool PgBackendStore::KnownBoard(const std::string& statistic) const {
    return options_.boards.empty() ? BackendStore::ValidStatisticName(statistic)
                                   : options_.boards.count(statistic) > 0;
}

// Counts one use of a limit and answers whether it was allowed. It must run inside a transaction
// that the caller commits: the advisory lock lasts as long as the transaction, and outside one it
// would be gone before the count is read. Each use expires by itself, so the window slides. With
// limit 2 and windowMs 1000, uses at 0 and 600 refuse one at 900, while one at 1000 passes because
// the first has just expired.
bool PgBackendStore::TakeRate(pg::Connection& c, const char* kind, const std::string& subject,
                              int limit, std::int64_t windowMs) {
    // Zero or less turns the limit off, and no row is written.
    if (limit <= 0) return true;
    std::int64_t now = NowMs();
    // Makes callers with the same kind and subject take turns between counting and inserting.
    // Without it two processes could both count limit - 1 and both go on.
    c.Run("SELECT pg_advisory_xact_lock($1)", Params().Int(SubjectLock(kind, subject)));
    auto n = c.Run(
        "SELECT COUNT(*) FROM rate_events WHERE kind = $1 AND subject = $2 AND expires_ms > $3",
        Params().Text(kind).Bytes(subject).Int(now));
    // A refused use is not recorded, so trying again too early doesn't lengthen the wait.
    if (n.Int(0, 0) >= limit) return false;
    c.Run("INSERT INTO rate_events(kind, subject, expires_ms) VALUES($1, $2, $3)",
          Params().Text(kind).Bytes(subject).Int(now + windowMs));
    return true;
}

// Deletes what has run out, at most about once a minute for this store object. Callers run it
// before they open a transaction, so each DELETE commits alone and holds its locks briefly. A late
// sweep lets no expired session, rate event or reset code be accepted, because the statements that
// accept them compare expires_ms as well.
void PgBackendStore::Sweep(pg::Connection& c) {
    std::int64_t now = NowMs(), last = lastSweepMs_.load();
    // A clock set back gives now < last; the sweep then runs and stores the earlier time, instead
    // of resting until the clock has caught up.
    if (now >= last && now - last < 60 * 1000) return;
    // Of several threads that find the sweep due, the one that swaps the time in does the work;
    // the others find last changed and leave.
    if (!lastSweepMs_.compare_exchange_strong(last, now)) return;
    c.Run("DELETE FROM rate_events WHERE expires_ms <= $1", Params().Int(now));
    c.Run("DELETE FROM sessions WHERE expires_ms <= $1", Params().Int(now));
    c.Run("DELETE FROM password_resets WHERE expires_ms <= $1", Params().Int(now));
    // Uploads store when they began, not when they end, so the limit is worked out from the
    // lifetime. PutFile and FinalizeUpload use the same bound.
    c.Run("DELETE FROM uploads WHERE created_ms <= $1", Params().Int(now - options_.uploadLifetimeMs));
    // The weekly board's past weeks are never read again.
    c.Run("DELETE FROM board_buckets WHERE name = $1 AND week < $2",
          Params().Text(kWeeklyBoard).Int(BackendStore::WeekOf(now) + 1));
}

// Makes a new session and returns its token, which leaves the server here in clear; the table gets
// its digest. It begins its own transaction, so the caller must not have one open on c. Other live
// sessions of the account stay, which lets a player be logged in on several devices.
BackendResult<BackendSession> PgBackendStore::OpenSession(pg::Connection& c, std::int64_t account) {
    std::int64_t now = NowMs();
    BackendSession s;
    // 32 random bytes make the 64 hex digits that the token checks ask for.
    s.sessionToken = RandomHex(32);
    // Whole seconds, rounded down: an expiry at 1999 ms is told as 1, so the client is not
    // promised more time than the session has.
    s.expiresUnix = (now + options_.sessionLifetimeMs) / 1000;
    pg::Transaction tx(c);
    // Clears this account's dead sessions at once instead of leaving them to the next sweep.
    c.Run("DELETE FROM sessions WHERE account = $1 AND expires_ms <= $2",
          Params().Int(account).Int(now));
    c.Run("INSERT INTO sessions(token_hash, account, expires_ms) VALUES($1, $2, $3)",
          Params().Bytes(Digest(s.sessionToken)).Int(account).Int(now + options_.sessionLifetimeMs));
    auto r = c.Run("SELECT public_id FROM accounts WHERE id = $1", Params().Int(account));
    if (r.Rows()) s.accountId = r.Text(0, 0);
    tx.Commit();
    return BackendResult<BackendSession>::Success(std::move(s));
}

// Creates an account without a display name and opens no session; logging in is a separate call.
// The password is taken by value so that this copy can be wiped at the end.
BackendResult<BackendNone> PgBackendStore::Register(std::string email, std::string password,
                                                    const std::string& origin) {
    WipeOnExit wipe{password};
    using R = BackendResult<BackendNone>;
    return Guarded<BackendNone>([&]() -> R {
        if (!BackendStore::ValidEmail(email)) return R::Fail(BackendCode::InvalidEmail);
        if (!BackendStore::ValidPassword(password)) return R::Fail(BackendCode::InvalidPassword);
        // Without an origin there is nothing to count against, and the limit doesn't apply.
        if (!origin.empty()) {
            // Counted before the costly hash, whatever the outcome.
            Lease c(*this);
            // This block ends before the hashing below, so the connection is back in the pool
            // while the slow part runs, and the second Lease can't wait for the first.
            pg::Transaction tx(*c);
            if (!TakeRate(*c, "register", Digest(OriginKey(origin)),
                          options_.registrationsPerOriginPerHour, kHourMs))
                return R::Fail(BackendCode::TooManyRequests,
                               "too many new accounts from this address; try later");
            // Committed at once, so the use stays counted even if the e-mail turns out to be
            // taken.
            tx.Commit();
        }
        std::string hash = HashPassword(password, options_.opsLimit, options_.memLimit);
        Lease c(*this);
        Sweep(*c);
        // The unique e-mail column decides between two registrations at the same time: the loser
        // conflicts, inserts nothing and gets no id back. The address is stored in lower case, and
        // log-in, recovery and GrantItem look it up in the same form.
        auto r = (*c).Run(
            "INSERT INTO accounts(public_id, email, password_hash, created_ms) "
            "VALUES($1, $2, $3, $4) ON CONFLICT(email) DO NOTHING RETURNING id",
            Params().Text(RandomHex(16)).Text(AsciiLower(email)).Text(hash).Int(NowMs()));
        if (!r.Rows()) return R::Fail(BackendCode::EmailTaken);
        return kOk;
    });
}

// Works in three parts: count the try and read the hash on a connection, check the password with
// none held, then take a connection again to clear the tries and open the session. Password
// hashing is slow by design, and holding a connection through it would let a few log-ins use up
// the pool.
BackendResult<BackendSession> PgBackendStore::LoginWithEmail(std::string email,
                                                             std::string password) {
    WipeOnExit wipe{password};
    using R = BackendResult<BackendSession>;
    return Guarded<BackendSession>([&]() -> R {
        if (!BackendStore::ValidEmail(email)) return R::Fail(BackendCode::InvalidEmail);
        std::string key = AsciiLower(email);
        // The rate limit's subject is a digest, so rate_events holds no addresses.
        std::string keyHash = Digest(key);
        std::optional<std::int64_t> account;
        std::string hash;
        {
            Lease c(*this);
            // The try is counted before the password is looked at, under the
            // row's lock: however many processes the guesses reach, at most
            // maxLoginTries are checked per window.
            Sweep(*c);
            pg::Transaction tx(*c);
            // Alike for known and unknown e-mails, and before any hashing.
            if (!TakeRate(*c, "login", keyHash, options_.maxLoginTries, options_.loginWindowMs))
                return R::Fail(BackendCode::TooManyAttempts,
                               "too many failed log-ins; try again later");
            auto q = (*c).Run("SELECT id, password_hash FROM accounts WHERE email = $1",
                              Params().Text(key));
            if (q.Rows()) {
                account = q.Int(0, 0);
                hash = q.Text(0, 1);
            }
            // Makes the counted try last whatever follows, and frees the advisory lock before the
            // slow verification. The next try for this e-mail then sees this one in its count.
            tx.Commit();
        }
        // An unknown e-mail costs the same verification as a wrong password.
        const std::string& against =
            account ? hash : dummy_.Get(options_.opsLimit, options_.memLimit);
        // account is tested last on purpose: an unknown e-mail first goes through the verification
        // against the dummy hash and fails afterwards. Testing it earlier would answer unknown
        // addresses faster and so reveal which ones exist.
        bool good = BackendStore::ValidPassword(password) && VerifyPassword(against, password) &&
                    account;
        // One code and one text for both cases, so the answer doesn't tell whether the e-mail has
        // an account.
        if (!good) return R::Fail(BackendCode::InvalidCredentials, "unknown e-mail or wrong password");
        std::string rehash;
        // A correct log-in is the moment when the clear password is at hand, so a hash made with
        // other cost settings can be renewed to the current ones. The new hash is worked out
        // before a connection is taken.
        if (NeedsRehash(hash, options_.opsLimit, options_.memLimit))
            rehash = HashPassword(password, options_.opsLimit, options_.memLimit);
        // A success clears the counted tries, this one included: after four wrong tries and a
        // right one, the count starts again from nothing. A right password is still refused while
        // the limit is reached, because the count comes first.
        Lease c(*this);
        (*c).Run("DELETE FROM rate_events WHERE kind = 'login' AND subject = $1",
                 Params().Bytes(keyHash));
        if (!rehash.empty())
            (*c).Run("UPDATE accounts SET password_hash = $1 WHERE id = $2",
                     Params().Text(rehash).Int(*account));
        return OpenSession(*c, *account);
    });
}

// Resumes a session and moves its expiry a full lifetime ahead, so one that is used often enough
// stays alive. The token itself stays the same.
BackendResult<BackendSession> PgBackendStore::LoginWithToken(const std::string& token) {
    using R = BackendResult<BackendSession>;
    return Guarded<BackendSession>([&]() -> R {
        if (!IsHex(token, 64)) return R::Fail(BackendCode::SessionRejected);
        std::int64_t now = NowMs(), expires = now + options_.sessionLifetimeMs;
        Lease c(*this);
        // One statement checks the session, extends it and fetches the public id. A log-out at the
        // same moment either comes first, and no row matches, or deletes the row just extended.
        auto r = (*c).Run(
            "UPDATE sessions s SET expires_ms = $1 FROM accounts a WHERE s.token_hash = $2 AND "
            "s.expires_ms > $3 AND a.id = s.account RETURNING a.public_id",
            Params().Int(expires).Bytes(Digest(token)).Int(now));
        if (!r.Rows()) return R::Fail(BackendCode::SessionRejected);
        BackendSession s;
        s.sessionToken = token;
        s.expiresUnix = expires / 1000;
        s.accountId = r.Text(0, 0);
        return R::Success(std::move(s));
    });
}

// Ends the one session this token names; the account's other sessions go on.
BackendResult<BackendNone> PgBackendStore::LogOut(const std::string& token) {
    using R = BackendResult<BackendNone>;
    return Guarded<BackendNone>([&]() -> R {
        if (!IsHex(token, 64)) return R::Fail(BackendCode::SessionRejected);
        Lease c(*this);
        auto r = (*c).Run("DELETE FROM sessions WHERE token_hash = $1", Params().Bytes(Digest(token)));
        // Nothing deleted means the token names no session, as on a second log-out with it.
        if (r.Affected() == 0) return R::Fail(BackendCode::SessionRejected);
        return kOk;
    });
}

// Writes a mail with a reset code for an account and answers the same when the address has none.
// The outbox is checked before the limit, so a server without mail uses up nobody's hourly count.
BackendResult<BackendNone> PgBackendStore::SendRecoveryMail(const std::string& email) {
    using R = BackendResult<BackendNone>;
    return Guarded<BackendNone>([&]() -> R {
        if (!BackendStore::ValidEmail(email)) return R::Fail(BackendCode::InvalidEmail);
        if (options_.outbox.empty())
            return R::Fail(BackendCode::MailNotAvailable, "mail not available");
        std::string key = AsciiLower(email);
        std::string linkBase;
        {
            // The link base is copied under its own mutex, which is let go before the wait for a
            // connection and the writing of the mail.
            std::lock_guard<std::mutex> lock(linkMutex_);
            linkBase = linkBase_;
        }
        Lease c(*this);
        pg::Transaction tx(*c);
        // Counted alike whether or not the e-mail has an account.
        if (!TakeRate(*c, "mail", Digest(key), options_.recoveryMailsPerAddressPerHour, kHourMs))
            return R::Fail(BackendCode::TooManyRequests,
                           "too many recovery mails for this address; try later");
        auto a = (*c).Run("SELECT id FROM accounts WHERE email = $1", Params().Text(key));
        // The same answer either way; only an account gets a mail.
        if (!a.Rows()) {
            // Commits though no mail is sent: the use of the limit must be kept, or repeated
            // requests would be refused for known addresses and not for unknown ones.
            tx.Commit();
            return kOk;
        }
        std::int64_t account = a.Int(0, 0), now = NowMs();
        // 16 random bytes give the 32 hex digits that ResetPassword and ResetCodeLive check for.
        // Earlier codes of the account are deleted next, so the newest mail is the one that works.
        std::string code = RandomHex(16);
        (*c).Run("DELETE FROM password_resets WHERE account = $1 OR expires_ms <= $2",
                 Params().Int(account).Int(now));
        (*c).Run("INSERT INTO password_resets(code_hash, account, expires_ms) VALUES($1, $2, $3)",
                 Params().Bytes(Digest(code)).Int(account).Int(now + options_.resetLifetimeMs));
        // The code is usable once its mail is written, not before.
        WriteRecoveryMail(options_.outbox, key, std::move(code), now, linkBase);
        // Had writing the mail thrown, this line would not be reached, and neither the new code
        // nor the counted use would be kept.
        tx.Commit();
        return kOk;
    });
}

// Can be called while requests run; a recovery mail uses the base that was set when its request
// copied it.
void PgBackendStore::SetRecoveryLinkBase(const std::string& url) {
    std::lock_guard<std::mutex> lock(linkMutex_);
    linkBase_ = url;
}

// Tells whether a code could still be used, without using it up; a page can ask before it shows a
// form. The answer may be out of date by the time ResetPassword runs, which checks again itself.
bool PgBackendStore::ResetCodeLive(const std::string& resetCode) {
    if (!IsHex(resetCode, 32)) return false;
    auto r = Guarded<bool>([&]() -> BackendResult<bool> {
        Lease c(*this);
        auto q = (*c).Run("SELECT 1 FROM password_resets WHERE code_hash = $1 AND expires_ms > $2",
                          Params().Bytes(Digest(resetCode)).Int(NowMs()));
        return BackendResult<bool>::Success(q.Rows() > 0);
    });
    // A failed query reads as "not live", like an unknown or expired code, because the caller gets
    // a plain bool.
    return r.Ok() && r.value;
}

// Swaps a live reset code for a new password. Taking the code, storing the hash, dropping the
// account's other codes and ending all its sessions share one transaction, so a failure half-way
// leaves the code usable and the old password in force.
BackendResult<BackendNone> PgBackendStore::ResetPassword(const std::string& resetCode,
                                                         std::string newPassword) {
    WipeOnExit wipe{newPassword};
    using R = BackendResult<BackendNone>;
    return Guarded<BackendNone>([&]() -> R {
        if (!BackendStore::ValidPassword(newPassword)) return R::Fail(BackendCode::InvalidPassword);
        if (!IsHex(resetCode, 32)) return R::Fail(BackendCode::NotFound);
        // Hashed before a connection is taken and before the code is known to be good, so the slow
        // work holds neither a connection nor the lock on the code's row.
        std::string hash = HashPassword(newPassword, options_.opsLimit, options_.memLimit);
        Lease c(*this);
        pg::Transaction tx(*c);
        // Taking the code is what uses it: one of two processes gets it.
        auto r = (*c).Run(
            "DELETE FROM password_resets WHERE code_hash = $1 AND expires_ms > $2 RETURNING account",
            Params().Bytes(Digest(resetCode)).Int(NowMs()));
        // Unknown, expired and already used codes look alike here: the DELETE matched no row.
        if (!r.Rows()) return R::Fail(BackendCode::NotFound);
        std::int64_t account = r.Int(0, 0);
        (*c).Run("DELETE FROM password_resets WHERE account = $1", Params().Int(account));
        (*c).Run("UPDATE accounts SET password_hash = $1 WHERE id = $2",
                 Params().Text(hash).Int(account));
        (*c).Run("DELETE FROM sessions WHERE account = $1", Params().Int(account));
        // From here on every device of the account has to log in again, and no older recovery mail
        // works.
        tx.Commit();
        return kOk;
    });
}

BackendResult<BackendAccountInfo> PgBackendStore::GetAccountInfo(const std::string& token) {
    using R = BackendResult<BackendAccountInfo>;
    return WithAccount<BackendAccountInfo>(token, [&](pg::Connection& c, std::int64_t account) -> R {
        auto r = c.Run("SELECT public_id, display_name FROM accounts WHERE id = $1",
                       Params().Int(account));
        BackendAccountInfo info;
        if (r.Rows()) {
            info.accountId = r.Text(0, 0);
            // A new account's name is NULL until the player chooses one; displayName then keeps
            // its default value.
            if (!r.IsNull(0, 1)) info.displayName = r.Text(0, 1);
        }
        return R::Success(std::move(info));
    });
}

// Stores the name as written and next to it the key that must be unique, so two names with the
// same key can't both be taken. A player may change the spelling of their own name, since their
// row doesn't conflict with itself.
BackendResult<std::string> PgBackendStore::UpdateDisplayName(const std::string& token,
                                                             const std::string& name) {
    using R = BackendResult<std::string>;
    return WithAccount<std::string>(token, [&](pg::Connection& c, std::int64_t account) -> R {
        if (!BackendStore::ValidDisplayName(name)) return R::Fail(BackendCode::InvalidName);
        // The unique index decides, not a query beforehand that another process could overtake. No
        // transaction is open, so the failed UPDATE leaves the connection fit for its next use.
        try {
            c.Run("UPDATE accounts SET display_name = $1, display_name_key = $2 WHERE id = $3",
                  Params().Text(name).Text(BackendStore::DisplayNameKey(name)).Int(account));
        } catch (const pg::PgError& e) {
            // 23505 is PostgreSQL's code for a broken unique constraint. Of the columns set here
            // display_name_key has one, so it means the name is taken; other errors go on to
            // Guarded.
            if (e.sqlState == "23505") return R::Fail(BackendCode::NameTaken);
            throw;
        }
        return R::Success(name);
    });
}

// --- files ------------------------------------------------------------------------

BackendResult<std::vector<BackendFileEntry>> PgBackendStore::ListFiles(const std::string& token) {
    using R = BackendResult<std::vector<BackendFileEntry>>;
    return WithAccount<std::vector<BackendFileEntry>>(
        token, [&](pg::Connection& c, std::int64_t account) -> R {
            // The "C" collation sorts by bytes, so the order is the same whatever locale the
            // database was created with.
            auto r = c.Run(
                "SELECT name, length(body) FROM files WHERE account = $1 ORDER BY name COLLATE \"C\"",
                Params().Int(account));
            std::vector<BackendFileEntry> out;
            // The name fills the first two fields, since a stored file's name is also the handle
            // DownloadFile expects.
            for (int i = 0; i < r.Rows(); ++i) out.push_back({r.Text(i, 0), r.Text(i, 0), r.Int(i, 1)});
            return R::Success(std::move(out));
        });
}

BackendResult<std::string> PgBackendStore::DownloadFile(const std::string& token,
                                                        const std::string& handle) {
    using R = BackendResult<std::string>;
    return WithAccount<std::string>(token, [&](pg::Connection& c, std::int64_t account) -> R {
        // A name that could not have been stored is answered like a missing file.
        if (!BackendStore::ValidFileName(handle)) return R::Fail(BackendCode::NotFound);
        auto r = c.Run("SELECT body FROM files WHERE account = $1 AND name = $2",
                       Params().Int(account).Text(handle));
        if (!r.Rows()) return R::Fail(BackendCode::NotFound);
        return R::Success(r.Bytes(0, 0));
    });
}

// Reserves an upload for each name and returns the handles PutFile needs. A file passes through
// three calls: a row without content here, its body in PutFile, and the move into files in
// FinalizeUpload. Until the last one an existing file of that name stays readable.
BackendResult<std::vector<BackendUploadSlot>> PgBackendStore::BeginUpload(
    const std::string& token, const std::vector<std::string>& names) {
    using R = BackendResult<std::vector<BackendUploadSlot>>;
    if (!ValidFileNames(names)) return R::Fail(BackendCode::InvalidRequest, "bad file names");
    return WithAccount<std::vector<BackendUploadSlot>>(
        token, [&](pg::Connection& c, std::int64_t account) -> R {
            // Before the transaction, so the sweep's deletes don't hold their locks while the
            // account's row is locked.
            Sweep(c);
            std::int64_t now = NowMs();
            pg::Transaction tx(c);
            // The account's row is the lock its quotas are counted under, in every process.
            c.Run("SELECT 1 FROM accounts WHERE id = $1 FOR UPDATE", Params().Int(account));
            // An upload left unfinished for too long is gone, and blocks nothing.
            c.Run("DELETE FROM uploads WHERE account = $1 AND created_ms <= $2",
                  Params().Int(account).Int(now - options_.uploadLifetimeMs));
            std::vector<BackendUploadSlot> slots;
            for (const auto& name : names) {
                BackendUploadSlot slot{name, RandomHex(16)};
                auto r = c.Run(
                    "INSERT INTO uploads(handle, account, name, created_ms) VALUES($1, $2, $3, $4) "
                    "ON CONFLICT(account, name) DO NOTHING RETURNING 1",
                    Params().Text(slot.uploadHandle).Int(account).Text(name).Int(now));
                // The conflict means a live upload of this name is waiting, as expired ones were
                // deleted above. Returning without Commit also drops the slots made for the names
                // before it.
                if (!r.Rows())
                    return R::Fail(BackendCode::UploadPending,
                                   "an upload of " + name + " is already pending");
                slots.push_back(std::move(slot));
            }
            // Files of the account, kept or on their way.
            auto files = c.Run(
                "SELECT COUNT(*) FROM (SELECT name FROM files WHERE account = $1 UNION "
                "SELECT name FROM uploads WHERE account = $1) f",
                Params().Int(account));
            // Counted after the inserts, so the new names are in it, and UNION counts a name once
            // if it is both kept and pending. With a limit of 10 and 10 files kept, an upload that
            // replaces one still counts 10 and passes; a new name makes 11 and is refused, along
            // with its slots.
            if (files.Int(0, 0) > options_.maxFilesPerAccount)
                return R::Fail(BackendCode::QuotaExceeded,
                               "an account keeps at most " +
                                   std::to_string(options_.maxFilesPerAccount) + " files");
            tx.Commit();
            return R::Success(std::move(slots));
        });
}

// Stores the content of a pending upload, which stays invisible to ListFiles and DownloadFile
// until it is finalised. Sending it again under the same handle replaces the body.
BackendResult<BackendNone> PgBackendStore::PutFile(const std::string& token,
                                                   const std::string& handle,
                                                   const std::string& bytes) {
    using R = BackendResult<BackendNone>;
    // Checked before the session, so an oversized body costs no database work.
    if (bytes.size() > BackendStore::kMaxFileBytes)
        return R::Fail(BackendCode::InvalidRequest, "file too large");
    return WithAccount<BackendNone>(token, [&](pg::Connection& c, std::int64_t account) -> R {
        if (!IsHex(handle, 32)) return R::Fail(BackendCode::NotFound);
        pg::Transaction tx(c);
        // The same row lock as in BeginUpload. Without it two uploads of one account could both
        // find room under the byte limit and together go over it.
        c.Run("SELECT 1 FROM accounts WHERE id = $1 FOR UPDATE", Params().Int(account));
        auto u = c.Run(
            "SELECT name FROM uploads WHERE handle = $1 AND account = $2 AND created_ms > $3",
            Params().Text(handle).Int(account).Int(NowMs() - options_.uploadLifetimeMs));
        // An expired upload, another account's handle and an unknown one get the same answer.
        if (!u.Rows()) return R::Fail(BackendCode::NotFound);
        // What the account would hold once every pending upload is finalised:
        // the files this one does not replace, the other uploads, and this one.
        auto held = c.Run(
            "SELECT (SELECT COALESCE(SUM(length(body)), 0) FROM files WHERE account = $1 AND "
            "name <> $2) + (SELECT COALESCE(SUM(length(body)), 0) FROM uploads WHERE account = $1 "
            "AND handle <> $3)",
            Params().Int(account).Text(u.Text(0, 0)).Text(handle));
        // With a limit of 100 bytes, 60 in other files and 30 in other uploads, a body of 10 fits
        // exactly and one of 11 is refused. The file being replaced isn't counted, nor is an
        // earlier body of this upload; uploads still without a body add nothing.
        if (held.Int(0, 0) + static_cast<std::int64_t>(bytes.size()) > options_.maxBytesPerAccount)
            return R::Fail(BackendCode::QuotaExceeded,
                           "an account keeps at most " +
                               std::to_string(options_.maxBytesPerAccount) + " bytes");
        c.Run("UPDATE uploads SET body = $1 WHERE handle = $2 AND account = $3",
              Params().Bytes(bytes).Text(handle).Int(account));
        tx.Commit();
        return kOk;
    });
}

// Moves the uploaded bodies into files by name, replacing what was there. The handles aren't
// needed any more, because an account has at most one pending upload per name.
BackendResult<BackendNone> PgBackendStore::FinalizeUpload(const std::string& token,
                                                          const std::vector<std::string>& names) {
    using R = BackendResult<BackendNone>;
    if (!ValidFileNames(names)) return R::Fail(BackendCode::InvalidRequest, "bad file names");
    return WithAccount<BackendNone>(token, [&](pg::Connection& c, std::int64_t account) -> R {
        // All named files or none; the pending upload is taken and stored in one
        // statement, so two processes finishing it at once store it once.
        pg::Transaction tx(c);
        for (const auto& name : names) {
            auto r = c.Run(
                "WITH taken AS (DELETE FROM uploads WHERE account = $1 AND name = $2 AND body IS "
                "NOT NULL AND created_ms > $4 RETURNING account, name, body) "
                "INSERT INTO files(account, name, body, updated_ms) "
                "SELECT account, name, body, $3 FROM taken "
                "ON CONFLICT(account, name) DO UPDATE SET body = excluded.body, "
                "updated_ms = excluded.updated_ms RETURNING 1",
                Params().Int(account).Text(name).Int(NowMs()).Int(NowMs() - options_.uploadLifetimeMs));
            // No row came back: there is no such upload, its content hasn't arrived or it has
            // expired. Leaving before Commit puts the names already moved in this call back to
            // pending.
            if (!r.Rows())
                return R::Fail(BackendCode::NoPendingUpload, "no uploaded content for " + name);
        }
        tx.Commit();
        return kOk;
    });
}

// Drops pending uploads and leaves kept files alone. A name with nothing pending is passed over,
// so a repeated call succeeds too; there is no transaction, and names dropped before a failure
// stay dropped.
BackendResult<BackendNone> PgBackendStore::AbortUpload(const std::string& token,
                                                       const std::vector<std::string>& names) {
    using R = BackendResult<BackendNone>;
    if (!ValidFileNames(names)) return R::Fail(BackendCode::InvalidRequest, "bad file names");
    return WithAccount<BackendNone>(token, [&](pg::Connection& c, std::int64_t account) -> R {
        for (const auto& name : names)
            c.Run("DELETE FROM uploads WHERE account = $1 AND name = $2",
                  Params().Int(account).Text(name));
        return kOk;
    });
}

// --- statistics -----------------------------------------------------------------

BackendResult<BackendNone> PgBackendStore::UpdateStatistics(
    const std::string& token, const std::vector<BackendStatistic>& stats) {
    using R = BackendResult<BackendNone>;
    // Size and names are checked before the session is looked up, so a bad request takes no
    // connection.
    if (stats.empty() || stats.size() > BackendStore::kMaxStatsPerRequest)
        return R::Fail(BackendCode::InvalidRequest);
    for (const auto& s : stats)
        if (!KnownBoard(s.name))
            return R::Fail(BackendCode::InvalidStatistic, "no leaderboard named " + s.name.substr(0, 64));
    return WithAccount<BackendNone>(token, [&](pg::Connection& c, std::int64_t account) -> R {
        Sweep(c);
        pg::Transaction tx(c);
        // The account's row lock makes one writer at a time of its scores in
        // every process: the place each score leaves is the one the boards'
        // trees count it in. Buckets are shared; each change is an atomic
        // upsert, taken in one order by every writer.
        auto named = c.Run("SELECT display_name IS NOT NULL FROM accounts WHERE id = $1 FOR NO KEY UPDATE",
                           Params().Int(account));
        // A board shows names: an account without one has no row to show.
        if (!named.Rows() || named.Text(0, 0) != "t")
            return R::Fail(BackendCode::NameNeeded, "choose a display name first");
        // One time for the whole request, so all its scores carry the same updated_ms and the week
        // can't change between two of them.
        std::int64_t now = NowMs();
        // The readers and Sweep work out the current week the same way, with the + 1; a change
        // here must be made there as well.
        std::int64_t week = BackendStore::WeekOf(now) + 1;
        // Collected over all scores and applied once at the end. Changing buckets score by score
        // would lock them in the order of the request, and two requests with different orders
        // could deadlock.
        std::vector<std::pair<std::string, BucketChange>> changes;
        for (const auto& s : stats) {
            // A board that isn't weekly keeps all its scores under week 0.
            std::int64_t entryWeek = IsWeekly(s.name) ? week : 0;
            auto old = c.Run("SELECT week, value, updated_ms FROM stats WHERE account = $1 AND name = $2",
                             Params().Int(account).Text(s.name));
            // The place the score leaves, with the week it was stored under, so last week's score
            // is taken out of last week's tree and this one enters the new week's. Empty for a
            // first score. If a request names a statistic twice, the second round finds the place
            // the first one wrote.
            std::optional<BoardPlace> from;
            if (old.Rows()) from = BoardPlace{old.Int(0, 0), old.Int(0, 1), old.Int(0, 2)};
            c.Run(
                "INSERT INTO stats(account, name, week, value, updated_ms) VALUES($1, $2, $3, $4, "
                "$5) ON CONFLICT(account, name) DO UPDATE SET week = excluded.week, "
                "value = excluded.value, updated_ms = excluded.updated_ms",
                Params().Int(account).Text(s.name).Int(entryWeek).Int(s.value).Int(now));
            // The new score replaces the old one even when it is lower. The time belongs to the
            // place too: sending the same value again moves the player behind others who reached
            // it earlier.
            BoardPlace to{entryWeek, s.value, now};
            for (const auto& b : BoardMoves(from ? &*from : nullptr, &to)) changes.push_back({s.name, b});
        }
        // Has to share the transaction with the stats rows; if one were stored without the other,
        // every later position on the board would be wrong.
        CountOnBoards(c, changes);
        tx.Commit();
        return kOk;
    });
}

// Returns the named statistics, or all of them for an empty list. Names without a score are left
// out of the answer, not reported as 0.
BackendResult<std::vector<BackendStatistic>> PgBackendStore::GetStatistics(
    const std::string& token, const std::vector<std::string>& names) {
    using R = BackendResult<std::vector<BackendStatistic>>;
    if (names.size() > BackendStore::kMaxStatsPerRequest) return R::Fail(BackendCode::InvalidRequest);
    return WithAccount<std::vector<BackendStatistic>>(
        token, [&](pg::Connection& c, std::int64_t account) -> R {
            std::int64_t week = BackendStore::WeekOf(NowMs()) + 1;
            auto r = c.Run(
                "SELECT name, week, value FROM stats WHERE account = $1 ORDER BY name COLLATE \"C\"",
                Params().Int(account));
            std::vector<BackendStatistic> out;
            for (int i = 0; i < r.Rows(); ++i) {
                std::string name = r.Text(i, 0);
                // A player has one row per statistic, so last week's score stays in a weekly
                // board's row until a new one overwrites it. It no longer counts and is skipped
                // here.
                if (IsWeekly(name) && r.Int(i, 1) != week) continue;
                if (!names.empty() && std::find(names.begin(), names.end(), name) == names.end())
                    continue;
                out.push_back({name, static_cast<int>(r.Int(i, 2))});
            }
            return R::Success(std::move(out));
        });
}

// Adds the changes to the bucket counts in board_buckets. The caller must have a transaction open,
// so the counts commit together with the scores they stand for and the rows stay locked between
// the two statements below.
void PgBackendStore::CountOnBoards(
    pg::Connection& c, const std::vector<std::pair<std::string, BucketChange>>& changes) {
    // One bucket once, all in one order, in two statements whatever their number.
    auto order = [](const std::pair<std::string, BucketChange>& x) {
        return std::tie(x.first, x.second.week, x.second.level, x.second.parent, x.second.digit);
    };
    auto sorted = changes;
    // Sorted by the whole primary key. Every writer then takes the shared buckets in the same
    // order, so two of them can wait for each other's end but not in a circle.
    std::sort(sorted.begin(), sorted.end(), [&](const auto& x, const auto& y) { return order(x) < order(y); });
    std::vector<std::pair<std::string, BucketChange>> merged;
    for (const auto& change : sorted) {
        // Adds up changes to the same bucket, which are neighbours after sorting. This isn't just
        // saving work: PostgreSQL refuses an ON CONFLICT DO UPDATE that meets the same row twice
        // in one statement.
        if (!merged.empty() && order(merged.back()) == order(change))
            merged.back().second.delta += change.second.delta;
        else
            merged.push_back(change);
    }
    // One array per column, matched by position in unnest, so a bucket must add to all six or to
    // none.
    std::vector<std::string> names, weeks, levels, parents, digits, deltas;
    bool emptying = false;
    for (const auto& [name, b] : merged) {
        // A score that moves within a bucket leaves it with -1 and enters it with +1, which makes
        // 0; the bucket needs neither a write nor a lock.
        if (b.delta == 0) continue;
        names.push_back(name);
        weeks.push_back(std::to_string(b.week));
        levels.push_back(std::to_string(b.level));
        parents.push_back(std::to_string(b.parent));
        digits.push_back(std::to_string(b.digit));
        deltas.push_back(std::to_string(b.delta));
        // Just a lowered count can reach zero, so the DELETE is skipped when every change adds.
        emptying = emptying || b.delta < 0;
    }
    if (names.empty()) return;
    // Both statements take the same first five arrays and number them $1 to $5; the upsert adds
    // the deltas as $6.
    auto params = [&] {
        return Params()
            .Text(ArrayOf(names))
            .Text(ArrayOf(weeks))
            .Text(ArrayOf(levels))
            .Text(ArrayOf(parents))
            .Text(ArrayOf(digits));
    };
    c.Run(
        "INSERT INTO board_buckets(name, week, level, parent, digit, n) "
        "SELECT * FROM unnest($1::text[], $2::bigint[], $3::integer[], $4::bigint[], $5::integer[], "
        "$6::bigint[]) ON CONFLICT(name, week, level, parent, digit) DO UPDATE SET "
        "n = board_buckets.n + excluded.n",
        params().Text(ArrayOf(deltas)));
    // A bucket left empty is dropped; it was locked above, so no other writer
    // has added to it meanwhile.
    if (emptying)
        c.Run(
            "DELETE FROM board_buckets b USING unnest($1::text[], $2::bigint[], $3::integer[], "
            "$4::bigint[], $5::integer[]) AS u(name, week, level, parent, digit) WHERE "
            "b.name = u.name AND b.week = u.week AND b.level = u.level AND b.parent = u.parent AND "
            "b.digit = u.digit AND b.n <= 0",
            params());
}

// Builds the entries from position start on, counted from 0, without reading the rows before them
// one by one. The counting tree leads to a key, which covers one value and one second, and to a
// number of rows to skip there. The query then reads at most count + skip rows from each half:
// with count 10 and skip 3 that is 13, of which 3 are passed over. Its ORDER BY must stay in step
// with the one in GetLeaderboardAroundPlayer.
BackendLeaderboard PgBackendStore::Page(pg::Connection& c, const std::string& statistic,
                                        std::int64_t week, int start, int count) {
    BackendLeaderboard board;
    board.statisticName = statistic;
    board.startPosition = start;
    // FindBoardStart goes down the tree and calls this for the children of a bucket. Highest digit
    // first is the board's own order, as a higher digit stands nearer the top, so the counts can
    // be used up from the front until start is reached.
    auto at = FindBoardStart(start, [&](int level, std::int64_t parent) {
        auto r = c.Run(
            "SELECT digit, n FROM board_buckets WHERE name = $1 AND week = $2 AND level = $3 AND "
            "parent = $4 ORDER BY digit DESC",
            Params().Text(statistic).Int(week).Int(level).Int(parent));
        std::vector<std::pair<std::int64_t, std::int64_t>> children;
        for (int i = 0; i < r.Rows(); ++i) children.emplace_back(r.Int(i, 0), r.Int(i, 1));
        return children;
    });
    // The board ends before this position: the page is empty but keeps its name and start.
    if (at.past) return board;
    // From that key on: the rest of its value from its second, then the lower
    // values; each read from the board's index, only the page joined to its accounts.
    auto r = c.Run(
        "SELECT a.display_name, p.value FROM ("
        "(SELECT account, value, updated_ms FROM stats WHERE name = $1 AND week = $2 AND value = $3 "
        "AND updated_ms >= $4 ORDER BY updated_ms, account LIMIT $5::bigint + $6::bigint) "
        "UNION ALL "
        "(SELECT account, value, updated_ms FROM stats WHERE name = $1 AND week = $2 AND value < $3 "
        "ORDER BY value DESC, updated_ms, account LIMIT $5::bigint + $6::bigint) "
        "ORDER BY value DESC, updated_ms, account LIMIT $5 OFFSET $6) p "
        "JOIN accounts a ON a.id = p.account ORDER BY p.value DESC, p.updated_ms, p.account",
        Params().Text(statistic).Int(week).Int(KeyValue(at.key)).Int(KeyFirstMs(at.key)).Int(count).Int(
            at.skip));
    // A score's account is a foreign key, so the join loses no row and the positions run on from
    // start without gaps.
    for (int i = 0; i < r.Rows(); ++i)
        board.entries.push_back({r.IsNull(i, 0) ? std::string() : r.Text(i, 0), start + i,
                                 static_cast<int>(r.Int(i, 1))});
    return board;
}

BackendResult<BackendLeaderboard> PgBackendStore::GetLeaderboard(const std::string& statistic,
                                                                 int startPosition, int maxCount) {
    using R = BackendResult<BackendLeaderboard>;
    return Guarded<BackendLeaderboard>([&]() -> R {
        if (!KnownBoard(statistic)) return R::Fail(BackendCode::InvalidStatistic);
        if (startPosition < 0 || maxCount < 1 || maxCount > BackendStore::kMaxLeaderboardCount)
            return R::Fail(BackendCode::InvalidRequest);
        Lease c(*this);
        // A deep page walks the tree in several statements: one snapshot.
        std::optional<pg::Transaction> read;
        // The transaction's single snapshot keeps the bucket counts and the rows read after them
        // in agreement; a score written in between could otherwise shift the page. read is
        // declared after the Lease, so it ends first.
        if (startPosition > 0) read.emplace(*c, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
        auto board = Page(*c, statistic, IsWeekly(statistic) ? BackendStore::WeekOf(NowMs()) + 1 : 0,
                          startPosition, maxCount);
        if (read) read->Commit();
        return R::Success(std::move(board));
    });
}

// Returns the part of a board around the player: up to (maxCount - 1) / 2 rows above, then the
// player and those below. The player's place is read first, because the tree lookup needs its key
// as parameters; the main statement reads everything else and reports whether that place still
// held.
BackendResult<BackendLeaderboard> PgBackendStore::GetLeaderboardAroundPlayer(
    const std::string& token, const std::string& statistic, int maxCount) {
    using R = BackendResult<BackendLeaderboard>;
    return Guarded<BackendLeaderboard>([&]() -> R {
        if (!KnownBoard(statistic)) return R::Fail(BackendCode::InvalidStatistic);
        if (maxCount < 1 || maxCount > BackendStore::kMaxLeaderboardCount)
            return R::Fail(BackendCode::InvalidRequest);
        if (!IsHex(token, 64)) return R::Fail(BackendCode::SessionRejected);
        std::int64_t week = IsWeekly(statistic) ? BackendStore::WeekOf(NowMs()) + 1 : 0;
        Lease c(*this);
        BackendLeaderboard board;
        board.statisticName = statistic;
        // 10 gives 4 rows above and 1 gives none. The largest page, 100, gives 49, which fits the
        // inner LIMIT 50 of the statement.
        const int above = (maxCount - 1) / 2;
        // The statement's inner limits are constants (so its plan is the
        // board's index whatever the page's size): they hold the largest page.
        static_assert(BackendStore::kMaxLeaderboardCount <= 100);
        pg::Result r;
        // Tries up to five times to catch the player's score unchanged between the two queries.
        // After the fifth the last result is used as it is, so a player who writes scores without
        // pause still gets an answer.
        for (int attempt = 0;; ++attempt) {
            // Checks the session and fetches the score in one query. The LEFT JOIN keeps the two
            // cases below apart: no row means no live session, a row with NULLs means a live
            // session without a score on this board.
            auto me = (*c).Run(
                "SELECT st.value, st.updated_ms, s.account FROM sessions s LEFT JOIN stats st ON "
                "st.account = s.account AND st.name = $2 AND st.week = $3 "
                "WHERE s.token_hash = $1 AND s.expires_ms > $4",
                Params().Bytes(Digest(token)).Text(statistic).Int(week).Int(NowMs()));
            if (!me.Rows()) return R::Fail(BackendCode::SessionRejected);
            // No score here this week: an empty board, not an error.
            if (me.IsNull(0, 0)) return R::Success(std::move(board));
            std::int64_t value = me.Int(0, 0), updated = me.Int(0, 1), account = me.Int(0, 2);
            std::uint64_t key = BoardKey(value, updated);
            // The path of the player's key through the tree, one parent and one digit per level.
            // The statement unnests them side by side and takes level = place - 1, because WITH
            // ORDINALITY counts from 1, so they must be in order from level 0.
            std::vector<std::string> parents, digits;
            for (int level = 0; level < kBucketLevels; ++level) {
                parents.push_back(std::to_string(BucketParent(key, level)));
                digits.push_back(std::to_string(BucketDigit(key, level)));
            }
            // One statement, so one snapshot: the position from the board's
            // counting tree (each level's bucket of the key as one row of a
            // join), the few of the same key ahead, the rows just above the
            // player and the page from the player down, read from the player's
            // own place in the board's index. "Ahead of me" is the board's
            // order as one row comparison (higher value, then earlier, then the
            // lower account).
            r = (*c).Run(R"(
WITH me AS MATERIALIZED (
  SELECT value, updated_ms, account FROM stats WHERE account = $1 AND name = $2 AND week = $3),
near AS (
  (SELECT * FROM (SELECT s.account, s.value, s.updated_ms FROM stats s
   WHERE s.name = $2 AND s.week = $3 AND s.value >= (SELECT value FROM me) AND
     (s.value, -s.updated_ms, -s.account) > (SELECT value, -updated_ms, -account FROM me)
   ORDER BY s.value, s.updated_ms DESC, s.account DESC LIMIT 50) AS up LIMIT $4)
  UNION ALL
  (SELECT * FROM (SELECT s.account, s.value, s.updated_ms FROM stats s
   WHERE s.name = $2 AND s.week = $3 AND s.value <= (SELECT value FROM me) AND
     (s.value, -s.updated_ms, -s.account) <= (SELECT value, -updated_ms, -account FROM me)
   ORDER BY s.value DESC, s.updated_ms, s.account LIMIT 100) AS down LIMIT $5)),
later AS MATERIALIZED (
  SELECT COALESCE(SUM(b.n), 0) AS n
  FROM unnest($9::bigint[], $10::integer[]) WITH ORDINALITY AS k(parent, digit, place)
  JOIN board_buckets b ON b.name = $2 AND b.week = $3 AND b.level = k.place - 1 AND
    b.parent = k.parent AND b.digit > k.digit),
same AS MATERIALIZED (
  SELECT COUNT(*) AS n FROM stats WHERE name = $2 AND week = $3 AND value = $6 AND
    updated_ms >= $8 AND (updated_ms < $7 OR (updated_ms = $7 AND account < $1)))
SELECT a.display_name, n.value, n.account = $1,
  (SELECT value = $6 AND updated_ms = $7 FROM me),
  (SELECT n FROM later) + (SELECT n FROM same)
FROM near n JOIN accounts a ON a.id = n.account
ORDER BY n.value DESC, n.updated_ms, n.account)",
                         Params()
                             .Int(account)
                             .Text(statistic)
                             .Int(week)
                             .Int(above)
                             .Int(maxCount)
                             .Int(value)
                             .Int(updated)
                             .Int(FirstMsOfSecond(updated))
                             .Text(ArrayOf(parents))
                             .Text(ArrayOf(digits)));
            // The player's own score rewritten in between: read again from its new place.
            if (r.Rows() && r.Text(0, 3) != "t" && attempt < 4) continue;
            break;
        }
        // The score was removed between the two queries, so there is no place to show a page
        // around.
        if (!r.Rows()) return R::Success(std::move(board));
        // The number of rows ahead, so the leader is at 0. With 40 and 7 scores in higher buckets
        // on two levels and 2 ahead under the same key, the player is at 49. The value is the same
        // in every row of the result.
        std::int64_t position = r.Int(0, 4);
        // Finds the player's own row, and with it how many rows came from above. Position 49 with
        // 4 rows above makes the page start at 45; at position 1 there is just one row above and
        // the page starts at 0.
        int mine = 0;
        while (mine < r.Rows() && r.Text(mine, 2) != "t") ++mine;
        // As many rows above as the page holds (the SQLite store's page), then
        // from the player down to the page's end.
        int start = static_cast<int>(position) - mine;
        board.startPosition = start;
        // The statement returns up to above + maxCount rows, as it can't know how many there are
        // above. For a page of 10 that may be 14; the first 10 are kept: 4 above, the player and 5
        // below. Near the board's end the page is simply shorter.
        for (int i = 0; i < r.Rows() && static_cast<int>(board.entries.size()) < maxCount; ++i)
            board.entries.push_back({r.IsNull(i, 0) ? std::string() : r.Text(i, 0), start + i,
                                     static_cast<int>(r.Int(i, 1))});
        return R::Success(std::move(board));
    });
}

// --- prizes -------------------------------------------------------------------------

BackendResult<std::vector<BackendCatalogItem>> PgBackendStore::GetCatalogItems() {
    using R = BackendResult<std::vector<BackendCatalogItem>>;
    // The catalogue is the same for everybody, so no session is asked for.
    return Guarded<std::vector<BackendCatalogItem>>([&]() -> R {
        Lease c(*this);
        auto r = (*c).Run(
            "SELECT item_id, item_class, custom_data FROM catalog ORDER BY item_id COLLATE \"C\"");
        std::vector<BackendCatalogItem> out;
        for (int i = 0; i < r.Rows(); ++i) out.push_back({r.Text(i, 0), r.Text(i, 1), r.Text(i, 2)});
        return R::Success(std::move(out));
    });
}

BackendResult<std::vector<BackendInventoryItem>> PgBackendStore::GetInventory(
    const std::string& token) {
    using R = BackendResult<std::vector<BackendInventoryItem>>;
    return WithAccount<std::vector<BackendInventoryItem>>(
        token, [&](pg::Connection& c, std::int64_t account) -> R {
            // The LEFT JOIN keeps an item whose catalogue entry is gone; it is listed with an
            // empty class. Items granted in the same millisecond are ordered by their id, so the
            // list doesn't change between calls.
            auto r = c.Run(
                "SELECT i.item_id, i.instance_id, COALESCE(c.item_class, ''), i.uses FROM inventory i "
                "LEFT JOIN catalog c ON c.item_id = i.item_id WHERE i.account = $1 "
                "ORDER BY i.granted_ms, i.instance_id COLLATE \"C\"",
                Params().Int(account));
            std::vector<BackendInventoryItem> out;
            for (int i = 0; i < r.Rows(); ++i)
                out.push_back({r.Text(i, 0), r.Text(i, 1), r.Text(i, 2), static_cast<int>(r.Int(i, 3))});
            return R::Success(std::move(out));
        });
}

// Takes count uses from an item and returns how many are left. With 3 uses, asking for 5 is
// refused and leaves 3; asking for 3 returns 0 and removes the item.
BackendResult<int> PgBackendStore::ConsumeItem(const std::string& token,
                                               const std::string& instanceId, int count) {
    using R = BackendResult<int>;
    if (count < 1 || count > 1000) return R::Fail(BackendCode::InvalidRequest);
    return WithAccount<int>(token, [&](pg::Connection& c, std::int64_t account) -> R {
        if (!IsHex(instanceId, 32)) return R::Fail(BackendCode::NotFound);
        pg::Transaction tx(c);
        // One statement checks the owner and the uses and takes them; a second
        // process waits on the row and sees what the first left.
        auto taken = c.Run(
            "UPDATE inventory SET uses = uses - $1 WHERE instance_id = $2 AND account = $3 AND "
            "uses >= $1 RETURNING uses",
            Params().Int(count).Text(instanceId).Int(account));
        if (!taken.Rows()) {
            // The UPDATE can't say why it matched nothing. If the item is there and the player's,
            // it had too few uses; otherwise it is NotFound, also when it belongs to someone else.
            auto there = c.Run("SELECT 1 FROM inventory WHERE instance_id = $1 AND account = $2",
                               Params().Text(instanceId).Int(account));
            return R::Fail(there.Rows() ? BackendCode::NoUsesLeft : BackendCode::NotFound);
        }
        int left = static_cast<int>(taken.Int(0, 0));
        // A used-up item is deleted, so GetInventory doesn't list it and another use of it answers
        // NotFound.
        if (left == 0)
            c.Run("DELETE FROM inventory WHERE instance_id = $1", Params().Text(instanceId));
        tx.Commit();
        return R::Success(left);
    });
}

// --- player data ------------------------------------------------------------------

BackendResult<BackendNone> PgBackendStore::UpdateUserData(
    const std::string& token, const std::map<std::string, std::string>& data) {
    using R = BackendResult<BackendNone>;
    if (data.empty() || data.size() > BackendStore::kMaxUserDataPairs)
        return R::Fail(BackendCode::InvalidRequest);
    if (!ValidUserData(data)) return R::Fail(BackendCode::InvalidRequest, "bad player data");
    return WithAccount<BackendNone>(token, [&](pg::Connection& c, std::int64_t account) -> R {
        pg::Transaction tx(c);
        // Keys and values go in as bytes, to match the BYTEA columns, which accept a NUL. The map
        // is sorted, so two requests of one player lock shared keys in the same order.
        for (const auto& [k, v] : data)
            c.Run(
                "INSERT INTO user_data(account, key, value) VALUES($1, $2, $3) "
                "ON CONFLICT(account, key) DO UPDATE SET value = excluded.value",
                Params().Int(account).Bytes(k).Bytes(v));
        tx.Commit();
        return kOk;
    });
}

BackendResult<std::map<std::string, std::string>> PgBackendStore::GetUserData(
    const std::string& token, const std::vector<std::string>& keys) {
    using R = BackendResult<std::map<std::string, std::string>>;
    if (keys.size() > BackendStore::kMaxUserDataPairs) return R::Fail(BackendCode::InvalidRequest);
    return WithAccount<std::map<std::string, std::string>>(
        token, [&](pg::Connection& c, std::int64_t account) -> R {
            // Reads all the player's pairs and picks the wanted ones below, so the keys asked for
            // don't have to go into the query. Keys that don't exist are missing from the answer.
            auto r = c.Run("SELECT key, value FROM user_data WHERE account = $1", Params().Int(account));
            std::map<std::string, std::string> out;
            for (int i = 0; i < r.Rows(); ++i) {
                std::string k = r.Bytes(i, 0);
                // An empty list asks for everything.
                if (keys.empty() || std::find(keys.begin(), keys.end(), k) != keys.end())
                    out[k] = r.Bytes(i, 1);
            }
            return R::Success(std::move(out));
        });
}

BackendResult<std::int64_t> PgBackendStore::GetTime() {
    // Without that option the server's own clock is the answer, and no connection is needed.
    if (!options_.clockNeverBack) return BackendResult<std::int64_t>::Success(NowMs());
    return Guarded<std::int64_t>([&]() -> BackendResult<std::int64_t> {
        Lease c(*this);
        // Keeps the latest time given out in a single row that all processes share. If 5000 is
        // stored and this server's clock says 4800, the answer is 5000; at 5200 the row moves on.
        // The row's lock puts simultaneous callers in order.
        auto r = (*c).Run(
            "INSERT INTO clock(id, latest_ms) VALUES(1, $1) ON CONFLICT(id) DO UPDATE SET "
            "latest_ms = GREATEST(clock.latest_ms, excluded.latest_ms) RETURNING latest_ms",
            Params().Int(NowMs()));
        return BackendResult<std::int64_t>::Success(r.Int(0, 0));
    });
}

// --- operator ---------------------------------------------------------------------

BackendResult<int> PgBackendStore::SeedCatalogue(const std::string& jsonText) {
    using R = BackendResult<int>;
    // The whole text is parsed before the database is touched, so a faulty catalogue leaves the
    // present one in place.
    auto items = ParseCatalogue(jsonText);
    if (!items.Ok()) return R::Fail(items.code, items.report);
    return Guarded<int>([&]() -> R {
        Lease c(*this);
        pg::Transaction tx(*c);
        (*c).Run("DELETE FROM catalog");
        // The old catalogue was emptied in the same transaction, so readers see the old list or
        // the new one, not a gap. If the list repeats an id, the later entry wins. Items players
        // own don't refer to the catalogue by a foreign key and survive the change.
        for (const auto& i : items.value)
            (*c).Run(
                "INSERT INTO catalog(item_id, item_class, custom_data) VALUES($1, $2, $3) "
                "ON CONFLICT(item_id) DO UPDATE SET item_class = excluded.item_class, "
                "custom_data = excluded.custom_data",
                Params().Text(i.itemId).Text(i.itemClass).Text(i.customData));
        tx.Commit();
        return R::Success(static_cast<int>(items.value.size()));
    });
}

// Gives an account an item with a number of uses and returns the id of the new instance. Each call
// makes another instance, even for an item the player already has.
BackendResult<std::string> PgBackendStore::GrantItem(const std::string& email,
                                                     const std::string& itemId, int uses) {
    using R = BackendResult<std::string>;
    return Guarded<std::string>([&]() -> R {
        // The same range ConsumeItem accepts, so a fresh item can be used up in one call.
        if (uses < 1 || uses > 1000) return R::Fail(BackendCode::InvalidRequest, "uses go from 1 to 1000");
        Lease c(*this);
        auto a = (*c).Run("SELECT id FROM accounts WHERE email = $1", Params().Text(AsciiLower(email)));
        if (!a.Rows()) return R::Fail(BackendCode::NotFound, "no account with that e-mail");
        // Checked here because inventory has no foreign key to the catalogue: a mistyped item id
        // would otherwise be stored without complaint.
        auto k = (*c).Run("SELECT 1 FROM catalog WHERE item_id = $1", Params().Text(itemId));
        if (!k.Rows()) return R::Fail(BackendCode::NotFound, "no catalogue item " + itemId);
        // 32 hex digits, the form ConsumeItem checks for before it looks an instance up.
        std::string instance = RandomHex(16);
        (*c).Run(
            "INSERT INTO inventory(instance_id, account, item_id, uses, granted_ms) "
            "VALUES($1, $2, $3, $4, $5)",
            Params().Text(instance).Int(a.Int(0, 0)).Text(itemId).Int(uses).Int(NowMs()));
        return R::Success(instance);
    });
}

}  // namespace platform
