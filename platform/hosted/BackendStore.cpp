#include "platform/hosted/BackendStore.h"

#include <fcntl.h>
#include <sodium.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "platform/engine/Log.h"
#include "platform/serial/Json.h"

namespace platform {

namespace {

struct DbError : std::runtime_error {
    int rc;
    DbError(sqlite3* db, int code)
        : std::runtime_error(db ? sqlite3_errmsg(db) : "sqlite error"), rc(code) {}
};

// Wipes a password argument whichever way the operation returns.
struct WipeOnExit {
    std::string& s;
    ~WipeOnExit() { WipeSecret(s); }
};

std::string Hex(const unsigned char* bytes, std::size_t n) {
    std::string out(n * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), bytes, n);
    out.pop_back();
    return out;
}

std::string RandomHex(std::size_t bytes) {
    std::vector<unsigned char> b(bytes);
    randombytes_buf(b.data(), b.size());
    return Hex(b.data(), b.size());
}

// Tokens and codes are kept only as this keyed-free BLAKE2b digest.
std::string Digest(const std::string& secret) {
    unsigned char out[32];
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(secret.data()),
                       secret.size(), nullptr, 0);
    return std::string(reinterpret_cast<const char*>(out), sizeof out);
}

bool IsHex(const std::string& s, std::size_t length) {
    if (s.size() != length) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string AsciiLower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool ValidKey(const std::string& s, std::size_t maxLen) {
    if (s.empty() || s.size() > maxLen || s[0] == '.') return false;
    for (char c : s) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

// Code points of valid UTF-8, or -1.
int Utf8Length(const std::string& s) {
    int count = 0;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t n = c < 0x80         ? 1
                        : (c >> 5) == 6  ? 2
                        : (c >> 4) == 14 ? 3
                        : (c >> 3) == 30 ? 4
                                         : 0;
        if (n == 0 || i + n > s.size()) return -1;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return -1;
        if (n == 2 && c < 0xC2) return -1;  // overlong
        i += n;
        ++count;
    }
    return count;
}

std::int64_t SystemMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

const BackendResult<BackendNone> kOk{};

}  // namespace

// --- statements ---------------------------------------------------------------

class BackendStore::Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        int rc = sqlite3_prepare_v2(db, sql, -1, &st_, nullptr);
        if (rc != SQLITE_OK) throw DbError(db, rc);
    }
    ~Statement() { sqlite3_finalize(st_); }
    Statement& Bind(int i, std::int64_t v) {
        Check(sqlite3_bind_int64(st_, i, v));
        return *this;
    }
    Statement& Bind(int i, const std::string& v) {
        Check(sqlite3_bind_text(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& BindBlob(int i, const std::string& v) {
        Check(sqlite3_bind_blob(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
        return *this;
    }
    bool Step() {
        int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw DbError(db_, rc);
    }
    void Run() {
        Step();
        Reset();
    }
    std::int64_t Int(int c) { return sqlite3_column_int64(st_, c); }
    bool IsNull(int c) { return sqlite3_column_type(st_, c) == SQLITE_NULL; }
    std::string Text(int c) {
        const unsigned char* t = sqlite3_column_text(st_, c);
        return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(st_, c))
                 : std::string();
    }
    std::string Blob(int c) {
        const void* b = sqlite3_column_blob(st_, c);
        return b ? std::string(static_cast<const char*>(b), sqlite3_column_bytes(st_, c))
                 : std::string();
    }
    void Reset() {
        sqlite3_reset(st_);
        sqlite3_clear_bindings(st_);
    }

private:
    void Check(int rc) {
        if (rc != SQLITE_OK) throw DbError(db_, rc);
    }
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
};

struct BackendStore::Tx {
    BackendStore& store;
    bool done = false;
    // A writer's by default; "BEGIN" gives a reader one snapshot for all its statements.
    explicit Tx(BackendStore& s, const char* begin = "BEGIN IMMEDIATE") : store(s) { store.Exec(begin); }
    void Commit() {
        store.Exec("COMMIT");
        done = true;
    }
    ~Tx() {
        if (!done) sqlite3_exec(store.db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
};

BackendStore::Statement& BackendStore::Prepare(const char* sql) {
    auto& slot = statements_[sql];
    if (!slot) slot = std::make_unique<Statement>(db_, sql);
    slot->Reset();
    return *slot;
}

void BackendStore::Exec(const char* sql) {
    char* err = nullptr;
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string msg = err ? err : "sqlite error";
        sqlite3_free(err);
        throw std::runtime_error(msg);
    }
}

template <class T, class F>
BackendResult<T> BackendStore::Guarded(F&& f) {
    try {
        return f();
    } catch (const std::exception& e) {
        Log::Error("Backend: database error: {0}", std::string(e.what()));
        return BackendResult<T>::Fail(BackendCode::InternalError, "the back end could not do it");
    }
}

template <class T, class F>
BackendResult<T> BackendStore::WithAccount(const std::string& token, F&& f) {
    return Guarded<T>([&]() -> BackendResult<T> {
        std::lock_guard<std::mutex> lock(mutex_);
        auto account = Authenticate(token);
        if (!account) return BackendResult<T>::Fail(BackendCode::SessionRejected);
        return f(account);
    });
}

// --- set-up ---------------------------------------------------------------------

BackendStore::Options BackendStore::Defaults(const std::filesystem::path& database) {
    Options o;
    o.database = database;
    o.opsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
    o.memLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;
    return o;
}

BackendStore::Options BackendStore::ForTests(const std::filesystem::path& database) {
    Options o = Defaults(database);
    o.opsLimit = crypto_pwhash_OPSLIMIT_MIN;
    o.memLimit = crypto_pwhash_MEMLIMIT_MIN;
    return o;
}

BackendStore::BackendStore(Options options) : options_(std::move(options)) {
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
    if (!options_.clockMs) options_.clockMs = SystemMs;
    std::error_code ec;
    if (options_.database.has_parent_path())
        std::filesystem::create_directories(options_.database.parent_path(), ec);
    // Created owner-only before SQLite opens it; its WAL and shared-memory files
    // take the same permissions.
    int fd = ::open(options_.database.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot open the back-end database " + options_.database.string());
    ::fchmod(fd, 0600);
    ::close(fd);
    int rc = sqlite3_open_v2(options_.database.c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = db_ ? sqlite3_errmsg(db_) : "sqlite open failed";
        sqlite3_close(db_);
        db_ = nullptr;
        throw std::runtime_error("cannot open the back-end database: " + msg);
    }
    sqlite3_busy_timeout(db_, 5000);
    if (options_.onStatement)
        sqlite3_trace_v2(
            db_, SQLITE_TRACE_STMT,
            [](unsigned, void* context, void* stmt, void*) -> int {
                // The unexpanded text: placeholders, never the values bound to them.
                if (const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)))
                    static_cast<const Options*>(context)->onStatement(sql);
                return 0;
            },
            &options_);
    try {
        Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA foreign_keys=ON");
        Exec("PRAGMA synchronous=NORMAL");
        Exec(R"(
CREATE TABLE IF NOT EXISTS accounts(
  id INTEGER PRIMARY KEY,
  public_id TEXT NOT NULL UNIQUE,
  email TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL,
  display_name TEXT,
  display_name_key TEXT UNIQUE,
  created_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS sessions(
  token_hash BLOB PRIMARY KEY,
  account INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  expires_ms INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS sessions_account ON sessions(account);
CREATE TABLE IF NOT EXISTS login_failures(
  email_hash BLOB PRIMARY KEY,
  failures INTEGER NOT NULL,
  first_ms INTEGER NOT NULL,
  locked_until_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS password_resets(
  code_hash BLOB PRIMARY KEY,
  account INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  expires_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS files(
  account INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  body BLOB NOT NULL,
  updated_ms INTEGER NOT NULL,
  PRIMARY KEY(account, name));
CREATE TABLE IF NOT EXISTS uploads(
  handle TEXT PRIMARY KEY,
  account INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  body BLOB,
  created_ms INTEGER NOT NULL,
  UNIQUE(account, name));
CREATE TABLE IF NOT EXISTS stats(
  account INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  week INTEGER NOT NULL,
  value INTEGER NOT NULL,
  updated_ms INTEGER NOT NULL,
  PRIMARY KEY(account, name));
CREATE INDEX IF NOT EXISTS stats_board ON stats(name, week, value DESC, updated_ms, account);
CREATE TABLE IF NOT EXISTS catalog(
  item_id TEXT PRIMARY KEY,
  item_class TEXT NOT NULL,
  custom_data TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS inventory(
  instance_id TEXT PRIMARY KEY,
  account INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  item_id TEXT NOT NULL,
  uses INTEGER NOT NULL,
  granted_ms INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS inventory_account ON inventory(account, granted_ms);
CREATE TABLE IF NOT EXISTS user_data(
  account INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  key TEXT NOT NULL,
  value TEXT NOT NULL,
  PRIMARY KEY(account, key));
)");
    } catch (...) {
        statements_.clear();
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
    std::filesystem::permissions(
        options_.database, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
        ec);
}

BackendStore::~BackendStore() {
    statements_.clear();
    if (db_) sqlite3_close(db_);
}

// --- input rules ------------------------------------------------------------------

bool BackendStore::ValidEmail(const std::string& email) {
    if (email.size() < 6 || email.size() > 254) return false;
    std::size_t at = email.find('@');
    if (at == std::string::npos || at == 0 || at > 64 ||
        email.find('@', at + 1) != std::string::npos)
        return false;
    std::string domain = email.substr(at + 1);
    std::size_t dot = domain.find('.');
    if (dot == std::string::npos || dot == 0 || domain.back() == '.') return false;
    for (char c : email) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f) return false;
        if (std::string_view("<>()[]\\,;:\"").find(c) != std::string_view::npos) return false;
    }
    return true;
}

bool BackendStore::ValidPassword(const std::string& password) {
    return password.size() >= 6 && password.size() <= 128 &&
           password.find('\0') == std::string::npos;
}

bool BackendStore::ValidDisplayName(const std::string& name) {
    int length = Utf8Length(name);
    if (length < 3 || length > 25) return false;
    if (name.front() == ' ' || name.back() == ' ') return false;
    for (char c : name) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) return false;
        // Names are shown in rich-text labels: nothing that could be read as markup.
        if (std::string_view("<>&\"'`/\\{}[]=").find(c) != std::string_view::npos) return false;
    }
    return true;
}

bool BackendStore::ValidStatisticName(const std::string& name) {
    if (name == "online_normal") return true;
    static const std::string level = "level_classic_";
    if (name.rfind(level, 0) == 0) {
        std::string n = name.substr(level.size());
        if (n.empty() || n.size() > 4 || n[0] == '0') return false;
        for (char c : n)
            if (c < '0' || c > '9') return false;
        return true;
    }
    static const std::string challenge = "challenge_";
    if (name.rfind(challenge, 0) == 0) {
        std::string id = name.substr(challenge.size());
        if (id.empty() || id.size() > 64) return false;
        for (char c : id) {
            bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-';
            if (!ok) return false;
        }
        return true;
    }
    return false;
}

bool BackendStore::ValidFileName(const std::string& name) {
    return ValidKey(name, 64);
}

std::int64_t BackendStore::WeekOf(std::int64_t unixMs) {
    const std::int64_t week = 7LL * 86400 * 1000;
    const std::int64_t firstMonday = 4LL * 86400 * 1000;  // 1970-01-05
    std::int64_t t = unixMs - firstMonday;
    return t >= 0 ? t / week : -((-t + week - 1) / week);
}

namespace {
bool IsWeekly(const std::string& statistic) {
    return statistic == "online_normal";
}
}  // namespace

// --- accounts -----------------------------------------------------------------------

std::string BackendStore::HashPassword(const std::string& password) const {
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), options_.opsLimit,
                          options_.memLimit) != 0)
        throw std::runtime_error("out of memory while hashing");
    return out;
}

const std::string& BackendStore::DummyHash() {
    std::lock_guard<std::mutex> lock(dummyMutex_);
    if (dummyHash_.empty()) dummyHash_ = HashPassword(RandomHex(16));
    return dummyHash_;
}

std::optional<std::int64_t> BackendStore::Authenticate(const std::string& token) {
    if (!IsHex(token, 64)) return std::nullopt;
    auto& q = Prepare("SELECT account FROM sessions WHERE token_hash = ?1 AND expires_ms > ?2");
    q.BindBlob(1, Digest(token)).Bind(2, NowMs());
    std::optional<std::int64_t> account;
    if (q.Step()) account = q.Int(0);
    q.Reset();
    return account;
}

BackendResult<BackendSession> BackendStore::OpenSession(std::int64_t account) {
    std::int64_t now = NowMs();
    Prepare("DELETE FROM sessions WHERE account = ?1 AND expires_ms <= ?2")
        .Bind(1, account)
        .Bind(2, now)
        .Run();
    BackendSession s;
    s.sessionToken = RandomHex(32);
    s.expiresUnix = (now + options_.sessionLifetimeMs) / 1000;
    Prepare("INSERT INTO sessions(token_hash, account, expires_ms) VALUES(?1, ?2, ?3)")
        .BindBlob(1, Digest(s.sessionToken))
        .Bind(2, account)
        .Bind(3, now + options_.sessionLifetimeMs)
        .Run();
    auto& q = Prepare("SELECT public_id FROM accounts WHERE id = ?1");
    q.Bind(1, account);
    if (q.Step()) s.accountId = q.Text(0);
    q.Reset();
    return BackendResult<BackendSession>::Success(std::move(s));
}

BackendResult<BackendNone> BackendStore::Register(std::string email, std::string password) {
    WipeOnExit wipe{password};
    return Guarded<BackendNone>([&]() -> BackendResult<BackendNone> {
        if (!ValidEmail(email)) return BackendResult<BackendNone>::Fail(BackendCode::InvalidEmail);
        if (!ValidPassword(password))
            return BackendResult<BackendNone>::Fail(BackendCode::InvalidPassword);
        std::string key = AsciiLower(email);
        std::string hash = HashPassword(password);
        std::lock_guard<std::mutex> lock(mutex_);
        auto& q = Prepare(
            "INSERT INTO accounts(public_id, email, password_hash, created_ms) VALUES(?1, ?2, ?3, "
            "?4) "
            "ON CONFLICT(email) DO NOTHING");
        q.Bind(1, RandomHex(16)).Bind(2, key).Bind(3, hash).Bind(4, NowMs()).Run();
        if (sqlite3_changes(db_) == 0)
            return BackendResult<BackendNone>::Fail(BackendCode::EmailTaken);
        return kOk;
    });
}

BackendResult<BackendSession> BackendStore::LoginWithEmail(std::string email,
                                                           std::string password) {
    WipeOnExit wipe{password};
    using R = BackendResult<BackendSession>;
    return Guarded<BackendSession>([&]() -> R {
        if (!ValidEmail(email)) return R::Fail(BackendCode::InvalidEmail);
        std::string key = AsciiLower(email);
        std::string keyHash = Digest(key);
        std::optional<std::int64_t> account;
        std::string hash;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto& t = Prepare("SELECT locked_until_ms FROM login_failures WHERE email_hash = ?1");
            t.BindBlob(1, keyHash);
            bool locked = t.Step() && t.Int(0) > NowMs();
            t.Reset();
            // Locked alike for known and unknown e-mails, and before any hashing.
            if (locked)
                return R::Fail(BackendCode::TooManyAttempts,
                               "too many failed log-ins; try again later");
            auto& q = Prepare("SELECT id, password_hash FROM accounts WHERE email = ?1");
            q.Bind(1, key);
            if (q.Step()) {
                account = q.Int(0);
                hash = q.Text(1);
            }
            q.Reset();
        }
        // An unknown e-mail costs the same verification as a wrong password.
        const std::string& against = account ? hash : DummyHash();
        bool good =
            ValidPassword(password) &&
            crypto_pwhash_str_verify(against.c_str(), password.data(), password.size()) == 0 &&
            account;
        std::string rehash;
        if (good &&
            crypto_pwhash_str_needs_rehash(hash.c_str(), options_.opsLimit, options_.memLimit) != 0)
            rehash = HashPassword(password);
        std::lock_guard<std::mutex> lock(mutex_);
        std::int64_t now = NowMs();
        if (!good) {
            auto& f =
                Prepare("SELECT failures, first_ms FROM login_failures WHERE email_hash = ?1");
            f.BindBlob(1, keyHash);
            std::int64_t failures = 1, first = now, lockedUntil = 0;
            if (f.Step() && now - f.Int(1) <= options_.failureWindowMs) {
                failures = f.Int(0) + 1;
                first = f.Int(1);
            }
            f.Reset();
            if (failures >= options_.maxFailedLogins) {
                lockedUntil = now + options_.lockoutMs;
                failures = 0;
                first = now;
            }
            Prepare(
                "INSERT OR REPLACE INTO login_failures(email_hash, failures, first_ms, "
                "locked_until_ms) "
                "VALUES(?1, ?2, ?3, ?4)")
                .BindBlob(1, keyHash)
                .Bind(2, failures)
                .Bind(3, first)
                .Bind(4, lockedUntil)
                .Run();
            return R::Fail(BackendCode::InvalidCredentials, "unknown e-mail or wrong password");
        }
        Prepare("DELETE FROM login_failures WHERE email_hash = ?1").BindBlob(1, keyHash).Run();
        if (!rehash.empty())
            Prepare("UPDATE accounts SET password_hash = ?1 WHERE id = ?2")
                .Bind(1, rehash)
                .Bind(2, *account)
                .Run();
        return OpenSession(*account);
    });
}

BackendResult<BackendSession> BackendStore::LoginWithToken(const std::string& token) {
    using R = BackendResult<BackendSession>;
    return WithAccount<BackendSession>(token, [&](const std::optional<std::int64_t>& account) -> R {
        std::int64_t expires = NowMs() + options_.sessionLifetimeMs;
        Prepare("UPDATE sessions SET expires_ms = ?1 WHERE token_hash = ?2")
            .Bind(1, expires)
            .BindBlob(2, Digest(token))
            .Run();
        BackendSession s;
        s.sessionToken = token;
        s.expiresUnix = expires / 1000;
        auto& q = Prepare("SELECT public_id FROM accounts WHERE id = ?1");
        q.Bind(1, *account);
        if (q.Step()) s.accountId = q.Text(0);
        q.Reset();
        return R::Success(std::move(s));
    });
}

BackendResult<BackendNone> BackendStore::LogOut(const std::string& token) {
    using R = BackendResult<BackendNone>;
    return Guarded<BackendNone>([&]() -> R {
        if (!IsHex(token, 64)) return R::Fail(BackendCode::SessionRejected);
        std::lock_guard<std::mutex> lock(mutex_);
        Prepare("DELETE FROM sessions WHERE token_hash = ?1").BindBlob(1, Digest(token)).Run();
        if (sqlite3_changes(db_) == 0) return R::Fail(BackendCode::SessionRejected);
        return kOk;
    });
}

BackendResult<BackendNone> BackendStore::SendRecoveryMail(const std::string& email) {
    using R = BackendResult<BackendNone>;
    return Guarded<BackendNone>([&]() -> R {
        if (!ValidEmail(email)) return R::Fail(BackendCode::InvalidEmail);
        if (options_.outbox.empty())
            return R::Fail(BackendCode::MailNotAvailable, "mail not available");
        std::string key = AsciiLower(email);
        std::lock_guard<std::mutex> lock(mutex_);
        auto& q = Prepare("SELECT id FROM accounts WHERE email = ?1");
        q.Bind(1, key);
        std::optional<std::int64_t> account;
        if (q.Step()) account = q.Int(0);
        q.Reset();
        // The same answer either way; only an account gets a mail.
        if (!account) return kOk;
        std::int64_t now = NowMs();
        std::string code = RandomHex(16);
        Prepare("DELETE FROM password_resets WHERE account = ?1 OR expires_ms <= ?2")
            .Bind(1, *account)
            .Bind(2, now)
            .Run();
        Prepare("INSERT INTO password_resets(code_hash, account, expires_ms) VALUES(?1, ?2, ?3)")
            .BindBlob(1, Digest(code))
            .Bind(2, *account)
            .Bind(3, now + options_.resetLifetimeMs)
            .Run();
        std::error_code ec;
        std::filesystem::create_directories(options_.outbox, ec);
        std::filesystem::permissions(options_.outbox, std::filesystem::perms::owner_all, ec);
        auto path = options_.outbox / ("mail-" + std::to_string(now) + "-" + RandomHex(4) + ".txt");
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) throw std::runtime_error("cannot write to the mail outbox");
        std::string mail = "To: " + key +
                           "\nSubject: Your password\n\nTo choose a new password, use this code "
                           "within the hour: " +
                           code + "\n";
        bool written = ::write(fd, mail.data(), mail.size()) == static_cast<ssize_t>(mail.size());
        ::close(fd);
        WipeSecret(mail);
        WipeSecret(code);
        if (!written) throw std::runtime_error("cannot write to the mail outbox");
        return kOk;
    });
}

BackendResult<BackendNone> BackendStore::ResetPassword(const std::string& resetCode,
                                                       std::string newPassword) {
    WipeOnExit wipe{newPassword};
    using R = BackendResult<BackendNone>;
    return Guarded<BackendNone>([&]() -> R {
        if (!ValidPassword(newPassword)) return R::Fail(BackendCode::InvalidPassword);
        if (!IsHex(resetCode, 32)) return R::Fail(BackendCode::NotFound);
        std::string hash = HashPassword(newPassword);
        std::lock_guard<std::mutex> lock(mutex_);
        Tx tx(*this);
        auto& q =
            Prepare("SELECT account FROM password_resets WHERE code_hash = ?1 AND expires_ms > ?2");
        q.BindBlob(1, Digest(resetCode)).Bind(2, NowMs());
        std::optional<std::int64_t> account;
        if (q.Step()) account = q.Int(0);
        q.Reset();
        if (!account) return R::Fail(BackendCode::NotFound);
        Prepare("DELETE FROM password_resets WHERE account = ?1").Bind(1, *account).Run();
        Prepare("UPDATE accounts SET password_hash = ?1 WHERE id = ?2")
            .Bind(1, hash)
            .Bind(2, *account)
            .Run();
        Prepare("DELETE FROM sessions WHERE account = ?1").Bind(1, *account).Run();
        tx.Commit();
        return kOk;
    });
}

BackendResult<BackendAccountInfo> BackendStore::GetAccountInfo(const std::string& token) {
    using R = BackendResult<BackendAccountInfo>;
    return WithAccount<BackendAccountInfo>(
        token, [&](const std::optional<std::int64_t>& account) -> R {
            auto& q = Prepare("SELECT public_id, display_name FROM accounts WHERE id = ?1");
            q.Bind(1, *account);
            BackendAccountInfo info;
            if (q.Step()) {
                info.accountId = q.Text(0);
                info.displayName = q.Text(1);
            }
            q.Reset();
            return R::Success(std::move(info));
        });
}

BackendResult<std::string> BackendStore::UpdateDisplayName(const std::string& token,
                                                           const std::string& name) {
    using R = BackendResult<std::string>;
    return WithAccount<std::string>(token, [&](const std::optional<std::int64_t>& account) -> R {
        if (!ValidDisplayName(name)) return R::Fail(BackendCode::InvalidName);
        std::string key = AsciiLower(name);
        auto& q = Prepare("SELECT 1 FROM accounts WHERE display_name_key = ?1 AND id <> ?2");
        q.Bind(1, key).Bind(2, *account);
        bool taken = q.Step();
        q.Reset();
        if (taken) return R::Fail(BackendCode::NameTaken);
        try {
            Prepare("UPDATE accounts SET display_name = ?1, display_name_key = ?2 WHERE id = ?3")
                .Bind(1, name)
                .Bind(2, key)
                .Bind(3, *account)
                .Run();
        } catch (const DbError& e) {
            // Another process took it in between.
            if ((e.rc & 0xff) == SQLITE_CONSTRAINT) return R::Fail(BackendCode::NameTaken);
            throw;
        }
        return R::Success(name);
    });
}

// --- files ------------------------------------------------------------------------

namespace {
bool ValidNames(const std::vector<std::string>& names) {
    if (names.empty() || names.size() > BackendStore::kMaxNamesPerRequest) return false;
    for (const auto& n : names)
        if (!BackendStore::ValidFileName(n)) return false;
    return true;
}
}  // namespace

BackendResult<std::vector<BackendFileEntry>> BackendStore::ListFiles(const std::string& token) {
    using R = BackendResult<std::vector<BackendFileEntry>>;
    return WithAccount<std::vector<BackendFileEntry>>(
        token, [&](const std::optional<std::int64_t>& account) -> R {
            auto& q =
                Prepare("SELECT name, length(body) FROM files WHERE account = ?1 ORDER BY name");
            q.Bind(1, *account);
            std::vector<BackendFileEntry> out;
            while (q.Step()) out.push_back({q.Text(0), q.Text(0), q.Int(1)});
            q.Reset();
            return R::Success(std::move(out));
        });
}

BackendResult<std::string> BackendStore::DownloadFile(const std::string& token,
                                                      const std::string& handle) {
    using R = BackendResult<std::string>;
    return WithAccount<std::string>(token, [&](const std::optional<std::int64_t>& account) -> R {
        if (!ValidFileName(handle)) return R::Fail(BackendCode::NotFound);
        // The handle names a file of the session's account only.
        auto& q = Prepare("SELECT body FROM files WHERE account = ?1 AND name = ?2");
        q.Bind(1, *account).Bind(2, handle);
        std::optional<std::string> body;
        if (q.Step()) body = q.Blob(0);
        q.Reset();
        if (!body) return R::Fail(BackendCode::NotFound);
        return R::Success(std::move(*body));
    });
}

BackendResult<std::vector<BackendUploadSlot>> BackendStore::BeginUpload(
    const std::string& token, const std::vector<std::string>& names) {
    using R = BackendResult<std::vector<BackendUploadSlot>>;
    if (!ValidNames(names)) return R::Fail(BackendCode::InvalidRequest, "bad file names");
    return WithAccount<std::vector<BackendUploadSlot>>(
        token, [&](const std::optional<std::int64_t>& account) -> R {
            Tx tx(*this);
            std::vector<BackendUploadSlot> slots;
            for (const auto& name : names) {
                auto& q = Prepare("SELECT 1 FROM uploads WHERE account = ?1 AND name = ?2");
                q.Bind(1, *account).Bind(2, name);
                bool pending = q.Step();
                q.Reset();
                if (pending)
                    return R::Fail(BackendCode::UploadPending,
                                   "an upload of " + name + " is already pending");
                BackendUploadSlot slot{name, RandomHex(16)};
                Prepare(
                    "INSERT INTO uploads(handle, account, name, created_ms) VALUES(?1, ?2, ?3, ?4)")
                    .Bind(1, slot.uploadHandle)
                    .Bind(2, *account)
                    .Bind(3, name)
                    .Bind(4, NowMs())
                    .Run();
                slots.push_back(std::move(slot));
            }
            tx.Commit();
            return R::Success(std::move(slots));
        });
}

BackendResult<BackendNone> BackendStore::PutFile(const std::string& token,
                                                 const std::string& handle,
                                                 const std::string& bytes) {
    using R = BackendResult<BackendNone>;
    if (bytes.size() > kMaxFileBytes) return R::Fail(BackendCode::InvalidRequest, "file too large");
    return WithAccount<BackendNone>(token, [&](const std::optional<std::int64_t>& account) -> R {
        if (!IsHex(handle, 32)) return R::Fail(BackendCode::NotFound);
        Prepare("UPDATE uploads SET body = ?1 WHERE handle = ?2 AND account = ?3")
            .BindBlob(1, bytes)
            .Bind(2, handle)
            .Bind(3, *account)
            .Run();
        if (sqlite3_changes(db_) == 0) return R::Fail(BackendCode::NotFound);
        return kOk;
    });
}

BackendResult<BackendNone> BackendStore::FinalizeUpload(const std::string& token,
                                                        const std::vector<std::string>& names) {
    using R = BackendResult<BackendNone>;
    if (!ValidNames(names)) return R::Fail(BackendCode::InvalidRequest, "bad file names");
    return WithAccount<BackendNone>(token, [&](const std::optional<std::int64_t>& account) -> R {
        // All named files or none.
        Tx tx(*this);
        for (const auto& name : names) {
            auto& q = Prepare("SELECT body FROM uploads WHERE account = ?1 AND name = ?2");
            q.Bind(1, *account).Bind(2, name);
            std::optional<std::string> body;
            if (q.Step() && !q.IsNull(0)) body = q.Blob(0);
            q.Reset();
            if (!body)
                return R::Fail(BackendCode::NoPendingUpload, "no uploaded content for " + name);
            Prepare(
                "INSERT INTO files(account, name, body, updated_ms) VALUES(?1, ?2, ?3, ?4) "
                "ON CONFLICT(account, name) DO UPDATE SET body = excluded.body, updated_ms = "
                "excluded.updated_ms")
                .Bind(1, *account)
                .Bind(2, name)
                .BindBlob(3, *body)
                .Bind(4, NowMs())
                .Run();
            Prepare("DELETE FROM uploads WHERE account = ?1 AND name = ?2")
                .Bind(1, *account)
                .Bind(2, name)
                .Run();
        }
        tx.Commit();
        return kOk;
    });
}

BackendResult<BackendNone> BackendStore::AbortUpload(const std::string& token,
                                                     const std::vector<std::string>& names) {
    using R = BackendResult<BackendNone>;
    if (!ValidNames(names)) return R::Fail(BackendCode::InvalidRequest, "bad file names");
    return WithAccount<BackendNone>(token, [&](const std::optional<std::int64_t>& account) -> R {
        for (const auto& name : names)
            Prepare("DELETE FROM uploads WHERE account = ?1 AND name = ?2")
                .Bind(1, *account)
                .Bind(2, name)
                .Run();
        return kOk;
    });
}

// --- statistics -----------------------------------------------------------------

BackendResult<BackendNone> BackendStore::UpdateStatistics(
    const std::string& token, const std::vector<BackendStatistic>& stats) {
    using R = BackendResult<BackendNone>;
    if (stats.empty() || stats.size() > kMaxStatsPerRequest)
        return R::Fail(BackendCode::InvalidRequest);
    for (const auto& s : stats)
        if (!ValidStatisticName(s.name))
            return R::Fail(BackendCode::InvalidStatistic, "unknown statistic name");
    return WithAccount<BackendNone>(token, [&](const std::optional<std::int64_t>& account) -> R {
        std::int64_t now = NowMs();
        std::int64_t week = WeekOf(now) + 1;
        Tx tx(*this);
        for (const auto& s : stats)
            Prepare(
                "INSERT INTO stats(account, name, week, value, updated_ms) VALUES(?1, ?2, ?3, ?4, "
                "?5) "
                "ON CONFLICT(account, name) DO UPDATE SET week = excluded.week, value = "
                "excluded.value, "
                "updated_ms = excluded.updated_ms")
                .Bind(1, *account)
                .Bind(2, s.name)
                .Bind(3, IsWeekly(s.name) ? week : 0)
                .Bind(4, s.value)
                .Bind(5, now)
                .Run();
        tx.Commit();
        return kOk;
    });
}

BackendResult<std::vector<BackendStatistic>> BackendStore::GetStatistics(
    const std::string& token, const std::vector<std::string>& names) {
    using R = BackendResult<std::vector<BackendStatistic>>;
    if (names.size() > kMaxStatsPerRequest) return R::Fail(BackendCode::InvalidRequest);
    return WithAccount<std::vector<BackendStatistic>>(
        token, [&](const std::optional<std::int64_t>& account) -> R {
            std::int64_t week = WeekOf(NowMs()) + 1;
            auto& q =
                Prepare("SELECT name, week, value FROM stats WHERE account = ?1 ORDER BY name");
            q.Bind(1, *account);
            std::vector<BackendStatistic> out;
            while (q.Step()) {
                std::string name = q.Text(0);
                if (IsWeekly(name) && q.Int(1) != week) continue;
                if (!names.empty() && std::find(names.begin(), names.end(), name) == names.end())
                    continue;
                out.push_back({name, static_cast<int>(q.Int(2))});
            }
            q.Reset();
            return R::Success(std::move(out));
        });
}

BackendLeaderboard BackendStore::Page(const std::string& statistic, std::int64_t week, int start,
                                      int count) {
    BackendLeaderboard board;
    board.statisticName = statistic;
    board.startPosition = start;
    auto& q = Prepare(
        "SELECT a.display_name, s.value FROM stats s JOIN accounts a ON a.id = s.account "
        "WHERE s.name = ?1 AND s.week = ?2 ORDER BY s.value DESC, s.updated_ms, s.account "
        "LIMIT ?3 OFFSET ?4");
    q.Bind(1, statistic).Bind(2, week).Bind(3, count).Bind(4, start);
    int position = start;
    while (q.Step()) board.entries.push_back({q.Text(0), position++, static_cast<int>(q.Int(1))});
    q.Reset();
    return board;
}

BackendResult<BackendLeaderboard> BackendStore::GetLeaderboard(const std::string& statistic,
                                                               int startPosition, int maxCount) {
    using R = BackendResult<BackendLeaderboard>;
    return Guarded<BackendLeaderboard>([&]() -> R {
        if (!ValidStatisticName(statistic)) return R::Fail(BackendCode::InvalidStatistic);
        if (startPosition < 0 || maxCount < 1 || maxCount > kMaxLeaderboardCount)
            return R::Fail(BackendCode::InvalidRequest);
        std::lock_guard<std::mutex> lock(mutex_);
        return R::Success(
            Page(statistic, IsWeekly(statistic) ? WeekOf(NowMs()) + 1 : 0, startPosition, maxCount));
    });
}

BackendResult<BackendLeaderboard> BackendStore::GetLeaderboardAroundPlayer(
    const std::string& token, const std::string& statistic, int maxCount) {
    using R = BackendResult<BackendLeaderboard>;
    return Guarded<BackendLeaderboard>([&]() -> R {
        if (!ValidStatisticName(statistic)) return R::Fail(BackendCode::InvalidStatistic);
        if (maxCount < 1 || maxCount > kMaxLeaderboardCount)
            return R::Fail(BackendCode::InvalidRequest);
        std::int64_t week = IsWeekly(statistic) ? WeekOf(NowMs()) + 1 : 0;
        // The position and the page come from one snapshot of one week: a score
        // written in between would shift the page onto someone else's entry.
        std::lock_guard<std::mutex> lock(mutex_);
        Tx read(*this, "BEGIN");
        auto account = Authenticate(token);
        if (!account) return R::Fail(BackendCode::SessionRejected);
        auto& q = Prepare(
            "SELECT value, updated_ms FROM stats WHERE account = ?1 AND name = ?2 AND week = ?3");
        q.Bind(1, *account).Bind(2, statistic).Bind(3, week);
        bool found = q.Step();
        std::int64_t value = found ? q.Int(0) : 0, updated = found ? q.Int(1) : 0;
        q.Reset();
        if (!found) {
            BackendLeaderboard empty;
            empty.statisticName = statistic;
            return R::Success(std::move(empty));
        }
        auto& c = Prepare(
            "SELECT COUNT(*) FROM stats WHERE name = ?1 AND week = ?2 AND (value > ?3 OR "
            "(value = ?3 AND "
            "(updated_ms < ?4 OR (updated_ms = ?4 AND account < ?5))))");
        c.Bind(1, statistic).Bind(2, week).Bind(3, value).Bind(4, updated).Bind(5, *account);
        c.Step();
        std::int64_t position = c.Int(0);
        c.Reset();
        int start = static_cast<int>(std::max<std::int64_t>(0, position - (maxCount - 1) / 2));
        BackendLeaderboard board = Page(statistic, week, start, maxCount);
        read.Commit();
        return R::Success(std::move(board));
    });
}

// --- prizes -------------------------------------------------------------------------

BackendResult<std::vector<BackendCatalogItem>> BackendStore::GetCatalogItems() {
    using R = BackendResult<std::vector<BackendCatalogItem>>;
    return Guarded<std::vector<BackendCatalogItem>>([&]() -> R {
        std::lock_guard<std::mutex> lock(mutex_);
        auto& q = Prepare("SELECT item_id, item_class, custom_data FROM catalog ORDER BY item_id");
        std::vector<BackendCatalogItem> out;
        while (q.Step()) out.push_back({q.Text(0), q.Text(1), q.Text(2)});
        q.Reset();
        return R::Success(std::move(out));
    });
}

BackendResult<std::vector<BackendInventoryItem>> BackendStore::GetInventory(
    const std::string& token) {
    using R = BackendResult<std::vector<BackendInventoryItem>>;
    return WithAccount<std::vector<
        BackendInventoryItem>>(token, [&](const std::optional<std::int64_t>& account) -> R {
        auto& q = Prepare(
            "SELECT i.item_id, i.instance_id, COALESCE(c.item_class, ''), i.uses FROM inventory i "
            "LEFT JOIN catalog c ON c.item_id = i.item_id WHERE i.account = ?1 ORDER BY "
            "i.granted_ms, i.instance_id");
        q.Bind(1, *account);
        std::vector<BackendInventoryItem> out;
        while (q.Step())
            out.push_back({q.Text(0), q.Text(1), q.Text(2), static_cast<int>(q.Int(3))});
        q.Reset();
        return R::Success(std::move(out));
    });
}

BackendResult<int> BackendStore::ConsumeItem(const std::string& token,
                                             const std::string& instanceId, int count) {
    using R = BackendResult<int>;
    if (count < 1 || count > 1000) return R::Fail(BackendCode::InvalidRequest);
    return WithAccount<int>(token, [&](const std::optional<std::int64_t>& account) -> R {
        if (!IsHex(instanceId, 32)) return R::Fail(BackendCode::NotFound);
        Tx tx(*this);
        // One statement checks the owner and the uses and takes them.
        Prepare(
            "UPDATE inventory SET uses = uses - ?1 WHERE instance_id = ?2 AND account = ?3 AND "
            "uses >= ?1")
            .Bind(1, count)
            .Bind(2, instanceId)
            .Bind(3, *account)
            .Run();
        bool taken = sqlite3_changes(db_) == 1;
        auto& q = Prepare("SELECT uses FROM inventory WHERE instance_id = ?1 AND account = ?2");
        q.Bind(1, instanceId).Bind(2, *account);
        std::optional<int> left;
        if (q.Step()) left = static_cast<int>(q.Int(0));
        q.Reset();
        if (!left) return R::Fail(BackendCode::NotFound);
        if (!taken) return R::Fail(BackendCode::NoUsesLeft);
        if (*left == 0)
            Prepare("DELETE FROM inventory WHERE instance_id = ?1").Bind(1, instanceId).Run();
        tx.Commit();
        return R::Success(*left);
    });
}

// --- player data ------------------------------------------------------------------

BackendResult<BackendNone> BackendStore::UpdateUserData(
    const std::string& token, const std::map<std::string, std::string>& data) {
    using R = BackendResult<BackendNone>;
    if (data.empty() || data.size() > kMaxUserDataPairs)
        return R::Fail(BackendCode::InvalidRequest);
    for (const auto& [k, v] : data)
        if (k.empty() || k.size() > kMaxUserDataKey || v.size() > kMaxUserDataValue ||
            Utf8Length(k) < 0 || Utf8Length(v) < 0)
            return R::Fail(BackendCode::InvalidRequest, "bad player data");
    return WithAccount<BackendNone>(token, [&](const std::optional<std::int64_t>& account) -> R {
        Tx tx(*this);
        for (const auto& [k, v] : data)
            Prepare(
                "INSERT INTO user_data(account, key, value) VALUES(?1, ?2, ?3) "
                "ON CONFLICT(account, key) DO UPDATE SET value = excluded.value")
                .Bind(1, *account)
                .Bind(2, k)
                .Bind(3, v)
                .Run();
        tx.Commit();
        return kOk;
    });
}

BackendResult<std::map<std::string, std::string>> BackendStore::GetUserData(
    const std::string& token, const std::vector<std::string>& keys) {
    using R = BackendResult<std::map<std::string, std::string>>;
    if (keys.size() > kMaxUserDataPairs) return R::Fail(BackendCode::InvalidRequest);
    return WithAccount<std::map<std::string, std::string>>(
        token, [&](const std::optional<std::int64_t>& account) -> R {
            auto& q = Prepare("SELECT key, value FROM user_data WHERE account = ?1");
            q.Bind(1, *account);
            std::map<std::string, std::string> out;
            while (q.Step()) {
                std::string k = q.Text(0);
                if (keys.empty() || std::find(keys.begin(), keys.end(), k) != keys.end())
                    out[k] = q.Text(1);
            }
            q.Reset();
            return R::Success(std::move(out));
        });
}

BackendResult<std::int64_t> BackendStore::GetTime() const {
    return BackendResult<std::int64_t>::Success(NowMs());
}

// --- operator ---------------------------------------------------------------------

BackendResult<int> BackendStore::SeedCatalogue(const std::string& jsonText) {
    using R = BackendResult<int>;
    std::string why;
    std::optional<Json> parsed = TryParseJson(jsonText, why);
    if (!parsed) return R::Fail(BackendCode::InvalidRequest, "the catalogue is not JSON (" + why + ")");
    const Json& list = *parsed;
    if (!list.is_array())
        return R::Fail(BackendCode::InvalidRequest, "the catalogue is not a JSON list");
    std::vector<BackendCatalogItem> items;
    for (const auto& item : list) {
        if (!item.is_object())
            return R::Fail(BackendCode::InvalidRequest, "a catalogue item is not an object");
        std::string id = JsonString(item, "itemId"), cls = JsonString(item, "itemClass");
        const Json* data = JsonMember(item, "customData");
        if (!ValidKey(id, 64) || cls.empty() || cls.size() > 32)
            return R::Fail(BackendCode::InvalidRequest,
                           "a catalogue item needs an itemId and an itemClass");
        Json custom = Json::object();
        if (data) {
            if (!data->is_object())
                return R::Fail(BackendCode::InvalidRequest,
                               "customData of " + id + " is not an object");
            for (auto it = data->begin(); it != data->end(); ++it) {
                if (!it.value().is_string())
                    return R::Fail(BackendCode::InvalidRequest,
                                   "customData of " + id + " holds a value that is not a string");
                custom[it.key()] = it.value();
            }
        }
        std::string text = JsonCompact(custom);
        if (text.size() > 4096)
            return R::Fail(BackendCode::InvalidRequest, "customData of " + id + " is too large");
        items.push_back({id, cls, text});
    }
    return Guarded<int>([&]() -> R {
        std::lock_guard<std::mutex> lock(mutex_);
        Tx tx(*this);
        Exec("DELETE FROM catalog");
        for (const auto& i : items)
            Prepare(
                "INSERT OR REPLACE INTO catalog(item_id, item_class, custom_data) VALUES(?1, ?2, "
                "?3)")
                .Bind(1, i.itemId)
                .Bind(2, i.itemClass)
                .Bind(3, i.customData)
                .Run();
        tx.Commit();
        return R::Success(static_cast<int>(items.size()));
    });
}

BackendResult<std::string> BackendStore::GrantItem(const std::string& email,
                                                   const std::string& itemId, int uses) {
    using R = BackendResult<std::string>;
    return Guarded<std::string>([&]() -> R {
        if (uses < 1 || uses > 1000)
            return R::Fail(BackendCode::InvalidRequest, "uses go from 1 to 1000");
        std::lock_guard<std::mutex> lock(mutex_);
        auto& a = Prepare("SELECT id FROM accounts WHERE email = ?1");
        a.Bind(1, AsciiLower(email));
        std::optional<std::int64_t> account;
        if (a.Step()) account = a.Int(0);
        a.Reset();
        if (!account) return R::Fail(BackendCode::NotFound, "no account with that e-mail");
        auto& c = Prepare("SELECT 1 FROM catalog WHERE item_id = ?1");
        c.Bind(1, itemId);
        bool known = c.Step();
        c.Reset();
        if (!known) return R::Fail(BackendCode::NotFound, "no catalogue item " + itemId);
        std::string instance = RandomHex(16);
        Prepare(
            "INSERT INTO inventory(instance_id, account, item_id, uses, granted_ms) VALUES(?1, ?2, "
            "?3, ?4, ?5)")
            .Bind(1, instance)
            .Bind(2, *account)
            .Bind(3, itemId)
            .Bind(4, uses)
            .Bind(5, NowMs())
            .Run();
        return R::Success(instance);
    });
}

}  // namespace platform
