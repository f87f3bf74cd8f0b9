/*
 * Keeps accounts, sessions, files, scores, prizes and player data in one SQLite database. Writes
 * go through a single connection under mutex_, while plain reads take a query-only connection from
 * a pool. WithAccount and ReadWithAccount turn a token into an account id before an operation's
 * lambda runs, and Guarded turns exceptions into InternalError. Prepare and Exec find their
 * connection through a thread-local, so a Using or a Reader must be in scope. Score writes change
 * stats and board_buckets in one transaction, because positions and pages are computed from both.
 */
#include "platform/hosted/BackendStore.h"
#include "platform/hosted/StoreShared.h"

#include <arpa/inet.h>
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
#include "platform/store/Files.h"
#include "platform/text/Unicode.h"

namespace platform {

namespace {

// Carries SQLite's result code beside its message, so that UpdateDisplayName can tell a constraint
// violation from other failures. The message is copied at once, as SQLite's own buffer changes
// with later calls.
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

// Shared with the PostgreSQL store: the random ids, the digests secrets are
// kept as, the rate limits' subjects, the weekly board and the boards' counting tree.
using storeshared::AsciiLower;
using storeshared::BoardKey;
using storeshared::BoardMoves;
using storeshared::BucketDigit;
using storeshared::BucketParent;
using storeshared::FindBoardStart;
using storeshared::FirstMsOfSecond;
using storeshared::KeyFirstMs;
using storeshared::KeyValue;
using storeshared::Digest;
using storeshared::IsHex;
using storeshared::IsWeekly;
using storeshared::kWeeklyBoard;
using storeshared::OriginKey;
using storeshared::RandomHex;

// Accepts 1 to maxLen ASCII letters, digits, '_', '-' and '.', without a leading dot: "save.json"
// passes, while "..", ".hidden" and "a/b" do not.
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
    auto points = Unicode::CodePoints(s);
    return points ? static_cast<int>(points->size()) : -1;
}

// The default clock, used when the options bring none. Wall time can step back, which Sweep and
// GetTime allow for.
std::int64_t SystemMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

const BackendResult<BackendNone> kOk{};

constexpr std::int64_t kHourMs = 60 * 60 * 1000;

// The connection the calling thread is using, set by BackendStore::Using.
thread_local void* tConnection = nullptr;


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
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so a temporary such as
    // RandomHex(16) may be bound directly. The explicit length keeps zero bytes inside the string.
    Statement& Bind(int i, const std::string& v) {
        Check(sqlite3_bind_text(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
        return *this;
    }
    // SQLite never treats a blob and a text of the same bytes as equal, so a digest has to be
    // bound this way both when written and when looked up. An empty string becomes an empty blob,
    // not NULL, which FinalizeUpload relies on.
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
    // sqlite3_column_text has to come before sqlite3_column_bytes, which then gives the length of
    // that text. NULL reads as an empty string, so an account without a display name reports an
    // empty one.
    std::string Text(int c) {
        const unsigned char* t = sqlite3_column_text(st_, c);
        return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(st_, c))
                 : std::string();
    }
    // SQLite gives a null pointer for NULL and for a zero-length blob alike, and both become an
    // empty string here. A caller that needs the difference asks IsNull.
    std::string Blob(int c) {
        const void* b = sqlite3_column_blob(st_, c);
        return b ? std::string(static_cast<const char*>(b), sqlite3_column_bytes(st_, c))
                 : std::string();
    }
    // Ends the run: a SELECT stopped after its first row would otherwise stay active and hold its
    // read snapshot open. sqlite3_reset keeps the bindings, so they are cleared separately.
    // Columns have to be read before this.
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

// One connection with its prepared statements. The map compares the addresses of the SQL texts,
// not their contents, so a key must be a literal or a string that is never freed; a temporary's
// address could later belong to other SQL and fetch the wrong statement.
struct BackendStore::Conn {
    sqlite3* db = nullptr;
    std::map<const char*, std::unique_ptr<Statement>> statements;
    ~Conn() {
        // Finalised before the close, because sqlite3_close refuses a connection that still has
        // prepared statements.
        statements.clear();
        if (db) sqlite3_close(db);
    }
};

// Makes a connection the calling thread's for a scope (nests: a store may call
// another store's operations inside its own).
struct BackendStore::Using {
    // Restored on exit, so an inner scope hands the thread back to the outer connection. Scopes
    // have to end in reverse order, on the thread that opened them.
    void* previous;
    explicit Using(Conn& c) : previous(tConnection) { tConnection = &c; }
    ~Using() { tConnection = previous; }
};

// One of the read connections, for a scope; waits while all are busy.
class BackendStore::Reader {
public:
    // Takes a connection off the idle list and makes it this thread's. A thread must not open a
    // second Reader while it holds one: with a single read connection it would wait for itself.
    // Page and Position use the connection already in place.
    explicit Reader(BackendStore& s) : store_(s) {
        std::unique_lock<std::mutex> lock(s.readersMutex_);
        s.readerFree_.wait(lock, [&] { return !s.idleReaders_.empty(); });
        conn_ = s.idleReaders_.back();
        s.idleReaders_.pop_back();
        lock.unlock();
        use_.emplace(*conn_);
    }
    ~Reader() {
        // The thread lets go of the connection before it goes back on the list, since another
        // thread may take it as soon as the lock is released.
        use_.reset();
        {
            std::lock_guard<std::mutex> lock(store_.readersMutex_);
            store_.idleReaders_.push_back(conn_);
        }
        store_.readerFree_.notify_one();
    }

private:
    BackendStore& store_;
    Conn* conn_ = nullptr;
    std::optional<Using> use_;
};

// A transaction that is rolled back unless Commit succeeds, so an early return or an exception
// undoes all its statements. SQLite does not nest transactions: helpers that run inside one, such
// as TakeRate, OpenSession and MoveOnBoard, must not open another.
struct BackendStore::Tx {
    BackendStore& store;
    sqlite3* db;
    bool done = false;
    // A writer's by default; "BEGIN" gives a reader one snapshot for all its statements.
    explicit Tx(BackendStore& s, const char* begin = "BEGIN IMMEDIATE")
        : store(s), db(static_cast<Conn*>(tConnection)->db) {
        // BEGIN IMMEDIATE takes the write lock right away. What the transaction reads cannot be
        // changed by another process before it writes, and any wait for the lock happens here, not
        // halfway.
        store.Exec(begin);
    }
    void Commit() {
        store.Exec("COMMIT");
        done = true;
    }
    ~Tx() {
        // Called directly because Exec throws on an error, and an exception leaving a destructor
        // would end the program.
        if (!done) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
};

// Returns the connection's one statement for this SQL, compiled on first use. The reset also
// clears what an earlier use left behind when it threw midway. As the same object is handed out
// each time, a loop over a query must not prepare that SQL again in its body.
BackendStore::Statement& BackendStore::Prepare(const char* sql) {
    auto* conn = static_cast<Conn*>(tConnection);
    if (!conn) throw std::logic_error("a statement outside any connection");
    auto& slot = conn->statements[sql];
    if (!slot) slot = std::make_unique<Statement>(conn->db, sql);
    slot->Reset();
    return *slot;
}

void BackendStore::Exec(const char* sql) {
    auto* conn = static_cast<Conn*>(tConnection);
    if (!conn) throw std::logic_error("a statement outside any connection");
    char* err = nullptr;
    int rc = sqlite3_exec(conn->db, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string msg = err ? err : "sqlite error";
        sqlite3_free(err);
        throw std::runtime_error(msg);
    }
}

// Rows touched by the last INSERT, UPDATE or DELETE on this connection. Resetting the statement or
// running a SELECT keeps the number, but the next write replaces it.
std::int64_t BackendStore::Changes() {
    return sqlite3_changes(static_cast<Conn*>(tConnection)->db);
}

// The outer shell of the operations. When the error is logged, the locks, transactions and readers
// that f opened are already unwound, so its work is rolled back. Details go to the log only; the
// caller gets a fixed sentence.
template <class T, class F>
BackendResult<T> BackendStore::Guarded(F&& f) {
    try {
        return f();
    } catch (const std::exception& e) {
        Log::Error("Backend: database error: {0}", std::string(e.what()));
        return BackendResult<T>::Fail(BackendCode::InternalError, "the back end could not do it");
    }
}

// Runs f for the token's account on the writer connection with mutex_ held throughout, so f must
// not lock mutex_ again and holds up other writes while it runs. The optional given to f always
// has a value. No transaction is open yet: an f whose statements depend on each other opens its
// own Tx.
template <class T, class F>
BackendResult<T> BackendStore::WithAccount(const std::string& token, F&& f) {
    return Guarded<T>([&]() -> BackendResult<T> {
        std::lock_guard<std::mutex> lock(mutex_);
        Using use(*writer_);
        auto account = Authenticate(token);
        if (!account) return BackendResult<T>::Fail(BackendCode::SessionRejected);
        return f(account);
    });
}

// The reading counterpart: it takes a pooled connection and does not wait for mutex_. The session
// check and f see one snapshot. The transaction is already open, so f must not open one, nor
// write, as these connections are query-only.
template <class T, class F>
BackendResult<T> BackendStore::ReadWithAccount(const std::string& token, F&& f) {
    return Guarded<T>([&]() -> BackendResult<T> {
        Reader reader(*this);
        // Declared after the Reader so that it ends first: a rollback needs the connection the
        // Reader then gives back.
        Tx read(*this, "BEGIN");
        auto account = Authenticate(token);
        if (!account) return BackendResult<T>::Fail(BackendCode::SessionRejected);
        BackendResult<T> r = f(account);
        read.Commit();
        return r;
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

namespace {
// The first schema (user_version 0), as the first databases have it; Migrate
// takes any database from there to the current one.
const char* kSchemaV0 = R"(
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
)";

// Version 1: counted leaderboards, sliding-window rate limits in place of the
// failed-log-in record, the service's clock, expiry indexes, names folded by ICU.
const char* kSchemaV1 = R"(
CREATE TABLE rate_events(
  kind TEXT NOT NULL,
  subject BLOB NOT NULL,
  expires_ms INTEGER NOT NULL);
CREATE INDEX rate_events_subject ON rate_events(kind, subject, expires_ms);
CREATE INDEX rate_events_expiry ON rate_events(expires_ms);
CREATE TABLE board_buckets(
  name TEXT NOT NULL,
  week INTEGER NOT NULL,
  level INTEGER NOT NULL,
  parent INTEGER NOT NULL,
  digit INTEGER NOT NULL,
  n INTEGER NOT NULL,
  PRIMARY KEY(name, week, level, parent, digit)) WITHOUT ROWID;
CREATE TABLE clock(
  id INTEGER PRIMARY KEY CHECK(id = 1),
  latest_ms INTEGER NOT NULL);
CREATE INDEX uploads_created ON uploads(created_ms);
CREATE INDEX sessions_expiry ON sessions(expires_ms);
CREATE INDEX password_resets_expiry ON password_resets(expires_ms);
DROP TABLE login_failures;
)";
constexpr int kSchemaVersion = 1;
}  // namespace

// The writer has to be opened first: it sets WAL mode, which stays with the file, and Migrate then
// creates the tables the readers expect. The trace hook keeps the address of options_, so that
// member must outlive the connection.
std::unique_ptr<BackendStore::Conn> BackendStore::Open(bool reader) {
    auto c = std::make_unique<Conn>();
    int rc = sqlite3_open_v2(options_.database.c_str(), &c->db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = c->db ? sqlite3_errmsg(c->db) : "sqlite open failed";
        throw std::runtime_error("cannot open the back-end database: " + msg);
    }
    sqlite3_busy_timeout(c->db, 5000);
    if (options_.onStatement)
        sqlite3_trace_v2(
            c->db, SQLITE_TRACE_STMT,
            [](unsigned, void* context, void* stmt, void*) -> int {
                // The unexpanded text: placeholders, never the values bound to them.
                if (const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)))
                    static_cast<const Options*>(context)->onStatement(sql);
                return 0;
            },
            &options_);
    Using use(*c);
    // Pages read straight from the mapped file: a board larger than the page
    // cache costs no system call per page.
    Exec("PRAGMA mmap_size=268435456");
    if (reader) {
        // Makes SQLite refuse writes here, so an operation run on a reader by mistake fails
        // instead of writing without mutex_.
        Exec("PRAGMA query_only=1");
    } else {
        // In WAL mode readers keep their snapshot while the writer commits. Foreign keys are a
        // setting of each connection and matter where rows change. With synchronous=NORMAL a power
        // loss may undo the latest commits but leaves the database consistent.
        Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA foreign_keys=ON");
        Exec("PRAGMA synchronous=NORMAL");
    }
    return c;
}

void BackendStore::Migrate() {
    // All steps in one transaction: a kill midway leaves the database as it
    // was, and of two processes opening it at once one upgrades, the other
    // then finds it done.
    Tx tx(*this);
    // user_version is a number SQLite stores without using it. A new file has 0 and takes the same
    // path as a database of the first schema.
    auto& v = Prepare("PRAGMA user_version");
    v.Step();
    std::int64_t version = v.Int(0);
    v.Reset();
    if (version > kSchemaVersion)
        throw std::runtime_error("the back-end database is of a newer version (" +
                                 std::to_string(version) + ")");
    if (version >= 1) {
        tx.Commit();
        return;
    }
    // These tables are created only if absent, so a new database gets them here and an old one
    // keeps its own. kSchemaV1 has no such guard and can run only once, which the version number
    // ensures.
    Exec(kSchemaV0);
    Exec(kSchemaV1);
    // Names that fold to one key: the oldest account keeps it; the others keep
    // their names under a key no new name can have (names hold no line breaks).
    std::vector<std::pair<std::int64_t, std::string>> named;
    // Copied into memory first, so no query is open on the table while its rows are rewritten. The
    // order by id is what lets the oldest account win.
    auto& q = Prepare("SELECT id, display_name FROM accounts WHERE display_name IS NOT NULL ORDER BY id");
    while (q.Step()) named.emplace_back(q.Int(0), q.Text(1));
    q.Reset();
    // Cleared first because the column is UNIQUE: a newly folded key could collide with the old
    // key of a row not yet reached. Many NULLs are allowed in such a column.
    Exec("UPDATE accounts SET display_name_key = NULL");
    std::set<std::string> keys;
    for (const auto& [id, name] : named) {
        std::string key = DisplayNameKey(name);
        // insert reports false for a key already given out. If accounts 3 and 9 both fold to
        // "ana", account 3 gets "ana" and account 9 gets "ana", a line break and "9", which is
        // unique because ids are.
        if (!keys.insert(key).second) key += "\n" + std::to_string(id);
        Prepare("UPDATE accounts SET display_name_key = ?1 WHERE id = ?2").Bind(1, key).Bind(2, id).Run();
    }
    struct Entry {
        std::string name;
        std::int64_t week, value, updated;
    };
    // Builds the counting tree from the existing scores as if each were entered for the first
    // time, hence the null `from`.
    std::vector<Entry> entries;
    auto& e = Prepare("SELECT name, week, value, updated_ms FROM stats");
    while (e.Step()) entries.push_back({e.Text(0), e.Int(1), e.Int(2), e.Int(3)});
    e.Reset();
    for (const auto& entry : entries) {
        BoardPlace place{entry.week, entry.value, entry.updated};
        MoveOnBoard(entry.name, nullptr, &place);
    }
    Exec("PRAGMA user_version = 1");
    tx.Commit();
}

// The order matters: libsodium starts before anything is hashed or drawn at random, the file
// exists with owner-only access before SQLite opens it, and the writer has migrated the schema
// before a reader opens. Throws if libsodium, the file or a connection cannot be had.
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
    writer_ = Open(false);
    {
        Using use(*writer_);
        Migrate();
    }
    // At least one reader, even if the option is 0 or negative, as a Reader would otherwise wait
    // forever. readers_ owns the connections; idleReaders_ only lists the free ones.
    for (int i = 0; i < std::max(1, options_.readConnections); ++i) {
        readers_.push_back(Open(true));
        idleReaders_.push_back(readers_.back().get());
    }
    std::filesystem::permissions(
        options_.database, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
        ec);
}

BackendStore::~BackendStore() = default;

// --- input rules ------------------------------------------------------------------

bool BackendStore::ValidEmail(const std::string& email) {
    // Checks form only, not that the address exists. Six bytes are enough for one character, the
    // '@' and a domain of four characters including its dot.
    if (email.size() < 6 || email.size() > 254) return false;
    std::size_t at = email.find('@');
    if (at == std::string::npos || at == 0 || at > 64 ||
        email.find('@', at + 1) != std::string::npos)
        return false;
    std::string domain = email.substr(at + 1);
    std::size_t dot = domain.find('.');
    // An address that ends in '@' has an empty domain: find gives npos, and the test stops before
    // back(), which must not be called on an empty string.
    if (dot == std::string::npos || dot == 0 || domain.back() == '.') return false;
    for (char c : email) {
        unsigned char u = static_cast<unsigned char>(c);
        // Leaves printable ASCII without spaces, so lowering ASCII letters is enough to compare
        // two addresses.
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
    auto points = Unicode::CodePoints(name);
    if (!points || points->size() < 3 || points->size() > 25) return false;
    if (Unicode::IsSpace(points->front()) || Unicode::IsSpace(points->back())) return false;
    for (char32_t c : *points) {
        // Nothing invisible or steering: names that look alike must be alike.
        if (Unicode::IsInvisibleOrControl(c)) return false;
        // Names are shown in rich-text labels: nothing that could be read as markup.
        if (c < 0x80 && std::string_view("<>&\"'`/\\{}[]=").find(static_cast<char>(c)) !=
                            std::string_view::npos)
            return false;
    }
    return true;
}

// Two names with the same key count as the same name, and the UNIQUE column holds this key. If
// folding gives nothing, ASCII lower case serves instead. Stored keys do not follow a change of
// the folding, so that would need a migration that rebuilds them.
std::string BackendStore::DisplayNameKey(const std::string& name) {
    auto folded = Unicode::FoldForComparison(name);
    return folded ? *folded : AsciiLower(name);
}

// The pattern for when no fixed list of boards is set: the weekly board, a level numbered 1 to
// 9999, or a challenge id of 1 to 64 letters, digits, '_' or '-'.
bool BackendStore::ValidStatisticName(const std::string& name) {
    if (name == "online_normal") return true;
    static const std::string level = "level_classic_";
    if (name.rfind(level, 0) == 0) {
        std::string n = name.substr(level.size());
        // No leading zero, so a level has only one name: level_classic_7 passes, level_classic_07
        // and level_classic_0 do not.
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

// Builds the boards that the game's content can have: the weekly one, one per campaign level by
// its place in the list, and one per challenge. Three levels give level_classic_1 to
// level_classic_3. On failure it returns nothing and says why in `error`; one unusable challenge
// id refuses the whole content.
std::optional<std::set<std::string>> BackendStore::BoardsOfContent(
    const std::filesystem::path& folder, std::string& error) {
    auto read = [&](const char* file) -> std::optional<Json> {
        auto text = Files::ReadText(folder / file);
        if (!text) {
            error = "cannot read " + (folder / file).string();
            return std::nullopt;
        }
        std::string why;
        auto json = TryParseJson(*text, why);
        if (!json || !json->is_object()) {
            error = (folder / file).string() + " is not a JSON object " + why;
            return std::nullopt;
        }
        return json;
    };
    auto campaign = read("campaign.json");
    if (!campaign) return std::nullopt;
    auto challenges = read("challenges.json");
    if (!challenges) return std::nullopt;
    const Json* levels = JsonMember(*campaign, "nivelesDeCampania");
    const Json* list = JsonMember(*challenges, "_challenges");
    if (!levels || !levels->is_array() || !list || !list->is_array()) {
        error = "the campaign or the challenge list is missing in " + folder.string();
        return std::nullopt;
    }
    std::set<std::string> boards{kWeeklyBoard};
    for (std::size_t i = 1; i <= levels->size(); ++i) boards.insert("level_classic_" + std::to_string(i));
    for (const auto& c : *list) {
        std::string board = "challenge_" + (c.is_object() ? JsonString(c, "_challengeId") : "");
        if (!ValidStatisticName(board)) {
            error = "a challenge without a usable _challengeId in " + folder.string();
            return std::nullopt;
        }
        boards.insert(board);
    }
    return boards;
}

// With a list of boards set, only its names count, even if another would match the pattern. An
// empty list means that the pattern decides.
bool BackendStore::KnownBoard(const std::string& statistic) const {
    return options_.boards.empty() ? ValidStatisticName(statistic)
                                   : options_.boards.count(statistic) > 0;
}

bool BackendStore::ValidFileName(const std::string& name) {
    return ValidKey(name, 64);
}

// Counts weeks from the first Monday after the Unix epoch, 00:00 UTC, as week 0. Earlier times
// round down, not towards zero: for time 0, t is -345600000 and the result is -1. Callers use
// WeekOf + 1, which leaves 0 for the boards that do not start over.
std::int64_t BackendStore::WeekOf(std::int64_t unixMs) {
    const std::int64_t week = 7LL * 86400 * 1000;
    const std::int64_t firstMonday = 4LL * 86400 * 1000;  // 1970-01-05
    std::int64_t t = unixMs - firstMonday;
    return t >= 0 ? t / week : -((-t + week - 1) / week);
}



// --- accounts -----------------------------------------------------------------------

std::string BackendStore::HashPassword(const std::string& password) const {
    return storeshared::HashPassword(password, options_.opsLimit, options_.memLimit);
}

// What log-ins with an unknown e-mail are verified against, made once from a random password that
// is not kept. Its own mutex keeps the slow hashing from holding up the writer. The returned
// reference stays good after unlocking because the string does not change once filled.
const std::string& BackendStore::DummyHash() {
    std::lock_guard<std::mutex> lock(dummyMutex_);
    if (dummyHash_.empty()) dummyHash_ = HashPassword(RandomHex(16));
    return dummyHash_;
}

// Finds the account of a live session on the connection the thread is using. Anything but 64 hex
// digits is turned away without a query. The table holds digests only, so the token is hashed
// before the lookup. A session has expired from the very millisecond in expires_ms.
std::optional<std::int64_t> BackendStore::Authenticate(const std::string& token) {
    if (!IsHex(token, 64)) return std::nullopt;
    auto& q = Prepare("SELECT account FROM sessions WHERE token_hash = ?1 AND expires_ms > ?2");
    q.BindBlob(1, Digest(token)).Bind(2, NowMs());
    std::optional<std::int64_t> account;
    if (q.Step()) account = q.Int(0);
    q.Reset();
    return account;
}

// Creates a session and returns its token, which cannot be read back later, as the table keeps
// only the digest. The account's other live sessions stay. Needs the writer connection;
// LoginWithEmail calls it inside its transaction.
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

// A sliding window: each granted try is a row that lives for windowMs, and a try is granted while
// fewer than `limit` rows are live. With a limit of 5 the sixth try is refused until the oldest
// row expires. Refused tries add no row, so they do not prolong the wait. A limit of 0 or less
// means none. Callers commit the surrounding transaction, or the try is not counted.
bool BackendStore::TakeRate(const char* kind, const std::string& subject, int limit,
                            std::int64_t windowMs) {
    if (limit <= 0) return true;
    std::int64_t now = NowMs();
    auto& q = Prepare(
        "SELECT COUNT(*) FROM rate_events WHERE kind = ?1 AND subject = ?2 AND expires_ms > ?3");
    q.Bind(1, std::string(kind)).BindBlob(2, subject).Bind(3, now);
    q.Step();
    std::int64_t taken = q.Int(0);
    q.Reset();
    if (taken >= limit) return false;
    Prepare("INSERT INTO rate_events(kind, subject, expires_ms) VALUES(?1, ?2, ?3)")
        .Bind(1, std::string(kind))
        .BindBlob(2, subject)
        .Bind(3, now + windowMs)
        .Run();
    return true;
}

// Needs mutex_, which also guards lastSweepMs_. Sessions, reset codes, rate rows and upload
// handles are checked for expiry where they are used, so a late sweep does not keep them valid.
// Callers run it before their own transaction, so a rollback there does not undo it.
void BackendStore::Sweep() {
    std::int64_t now = NowMs();
    // The first comparison covers a clock that was set back: without it the difference would be
    // negative, and sweeping would stop until the clock caught up.
    if (now >= lastSweepMs_ && now - lastSweepMs_ < 60 * 1000) return;
    lastSweepMs_ = now;
    Prepare("DELETE FROM rate_events WHERE expires_ms <= ?1").Bind(1, now).Run();
    Prepare("DELETE FROM sessions WHERE expires_ms <= ?1").Bind(1, now).Run();
    Prepare("DELETE FROM password_resets WHERE expires_ms <= ?1").Bind(1, now).Run();
    Prepare("DELETE FROM uploads WHERE created_ms <= ?1")
        .Bind(1, now - options_.uploadLifetimeMs)
        .Run();
    // The weekly board's past weeks are never read again.
    Prepare("DELETE FROM board_buckets WHERE name = ?1 AND week < ?2")
        .Bind(1, std::string(kWeeklyBoard))
        .Bind(2, WeekOf(now) + 1)
        .Run();
}

// Takes mutex_ twice with the slow hashing in between, so other requests go on meanwhile: once to
// count the try against its origin, once to insert. Without an origin nothing is counted. The new
// account has no display name yet, and no session is opened.
BackendResult<BackendNone> BackendStore::Register(std::string email, std::string password,
                                                  const std::string& origin) {
    WipeOnExit wipe{password};
    return Guarded<BackendNone>([&]() -> BackendResult<BackendNone> {
        if (!ValidEmail(email)) return BackendResult<BackendNone>::Fail(BackendCode::InvalidEmail);
        if (!ValidPassword(password))
            return BackendResult<BackendNone>::Fail(BackendCode::InvalidPassword);
        // E-mails are stored and looked up in ASCII lower case, so spellings that differ only in
        // case are one account.
        std::string key = AsciiLower(email);
        if (!origin.empty()) {
            // Counted before the costly hash, whatever the outcome.
            std::lock_guard<std::mutex> lock(mutex_);
            Using use(*writer_);
            Tx tx(*this);
            if (!TakeRate("register", Digest(OriginKey(origin)),
                          options_.registrationsPerOriginPerHour, kHourMs))
                return BackendResult<BackendNone>::Fail(
                    BackendCode::TooManyRequests, "too many new accounts from this address; try later");
            tx.Commit();
        }
        std::string hash = HashPassword(password);
        std::lock_guard<std::mutex> lock(mutex_);
        Using use(*writer_);
        Sweep();
        auto& q = Prepare(
            "INSERT INTO accounts(public_id, email, password_hash, created_ms) VALUES(?1, ?2, ?3, "
            "?4) "
            "ON CONFLICT(email) DO NOTHING");
        q.Bind(1, RandomHex(16)).Bind(2, key).Bind(3, hash).Bind(4, NowMs()).Run();
        // The insert does nothing for a taken e-mail, so the row count tells the outcome in one
        // step. A separate check beforehand could be overtaken by another process.
        if (Changes() == 0) return BackendResult<BackendNone>::Fail(BackendCode::EmailTaken);
        return kOk;
    });
}

// Works in three stages so that password hashing runs without mutex_: count the try and fetch the
// hash, verify, then clear the tries and open the session. A password of bad form is refused only
// in the second stage, so it counts as a try and gets the same answer as a wrong one. Success
// deletes the e-mail's tries, so only failures add up.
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
            // The try is counted before the password is looked at, in the same
            // transaction as the count it is held against, so however many
            // requests arrive at once no more than the limit are ever checked.
            // Alike for known and unknown e-mails, and before any hashing.
            std::lock_guard<std::mutex> lock(mutex_);
            Using use(*writer_);
            Sweep();
            Tx tx(*this);
            if (!TakeRate("login", keyHash, options_.maxLoginTries, options_.loginWindowMs))
                return R::Fail(BackendCode::TooManyAttempts,
                               "too many failed log-ins; try again later");
            auto& q = Prepare("SELECT id, password_hash FROM accounts WHERE email = ?1");
            q.Bind(1, key);
            if (q.Step()) {
                account = q.Int(0);
                hash = q.Text(1);
            }
            q.Reset();
            tx.Commit();
        }
        // An unknown e-mail costs the same verification as a wrong password.
        const std::string& against = account ? hash : DummyHash();
        // `account` is tested last: put first, it would skip the verification for an unknown
        // e-mail.
        bool good =
            ValidPassword(password) &&
            storeshared::VerifyPassword(against, password) &&
            account;
        if (!good) return R::Fail(BackendCode::InvalidCredentials, "unknown e-mail or wrong password");
        std::string rehash;
        // The plain password is at hand only during a log-in, so an old hash is brought to the
        // current cost settings here, before mutex_ is taken.
        if (storeshared::NeedsRehash(hash, options_.opsLimit, options_.memLimit))
            rehash = HashPassword(password);
        std::lock_guard<std::mutex> lock(mutex_);
        Using use(*writer_);
        Tx tx(*this);
        Prepare("DELETE FROM rate_events WHERE kind = 'login' AND subject = ?1")
            .BindBlob(1, keyHash)
            .Run();
        if (!rehash.empty())
            Prepare("UPDATE accounts SET password_hash = ?1 WHERE id = ?2")
                .Bind(1, rehash)
                .Bind(2, *account)
                .Run();
        auto session = OpenSession(*account);
        tx.Commit();
        return session;
    });
}

// Resumes a session and extends it: the token stays the same and its lifetime starts again from
// now. It uses the writer because it updates the row.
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

// Works without WithAccount and does not check the expiry, so a session that has ended but was not
// swept yet is still deleted and answered with Ok. Other sessions of the account stay.
BackendResult<BackendNone> BackendStore::LogOut(const std::string& token) {
    using R = BackendResult<BackendNone>;
    return Guarded<BackendNone>([&]() -> R {
        if (!IsHex(token, 64)) return R::Fail(BackendCode::SessionRejected);
        std::lock_guard<std::mutex> lock(mutex_);
        Using use(*writer_);
        Prepare("DELETE FROM sessions WHERE token_hash = ?1").BindBlob(1, Digest(token)).Run();
        if (Changes() == 0) return R::Fail(BackendCode::SessionRejected);
        return kOk;
    });
}

void BackendStore::SetRecoveryLinkBase(const std::string& url) {
    std::lock_guard<std::mutex> lock(mutex_);
    recoveryLinkBase_ = url;
}

BackendResult<BackendNone> BackendStore::SendRecoveryMail(const std::string& email) {
    using R = BackendResult<BackendNone>;
    return Guarded<BackendNone>([&]() -> R {
        if (!ValidEmail(email)) return R::Fail(BackendCode::InvalidEmail);
        // Refused before the e-mail is looked up, so this answer tells nothing about accounts.
        if (options_.outbox.empty())
            return R::Fail(BackendCode::MailNotAvailable, "mail not available");
        std::string key = AsciiLower(email);
        std::lock_guard<std::mutex> lock(mutex_);
        Using use(*writer_);
        Sweep();
        Tx tx(*this);
        // Counted alike whether or not the e-mail has an account.
        if (!TakeRate("mail", Digest(key), options_.recoveryMailsPerAddressPerHour, kHourMs))
            return R::Fail(BackendCode::TooManyRequests,
                           "too many recovery mails for this address; try later");
        auto& q = Prepare("SELECT id FROM accounts WHERE email = ?1");
        q.Bind(1, key);
        std::optional<std::int64_t> account;
        if (q.Step()) account = q.Int(0);
        q.Reset();
        // The same answer either way; only an account gets a mail.
        if (!account) {
            tx.Commit();
            return kOk;
        }
        std::int64_t now = NowMs();
        std::string code = RandomHex(16);
        // The account's earlier codes go, so only the newest mail works. Expired codes of other
        // accounts are cleared along with them.
        Prepare("DELETE FROM password_resets WHERE account = ?1 OR expires_ms <= ?2")
            .Bind(1, *account)
            .Bind(2, now)
            .Run();
        Prepare("INSERT INTO password_resets(code_hash, account, expires_ms) VALUES(?1, ?2, ?3)")
            .BindBlob(1, Digest(code))
            .Bind(2, *account)
            .Bind(3, now + options_.resetLifetimeMs)
            .Run();
        // Comes before the commit: if writing the mail throws, the rollback drops the new code and
        // brings back the earlier one.
        storeshared::WriteRecoveryMail(options_.outbox, key, std::move(code), now,
                                       recoveryLinkBase_);
        tx.Commit();
        return kOk;
    });
}

// Looks the code up, hashes the new password without holding mutex_, then looks the code up again.
// Success removes all reset codes and all sessions of the account, so every device has to log in
// again. It opens no session itself.
BackendResult<BackendNone> BackendStore::ResetPassword(const std::string& resetCode,
                                                       std::string newPassword) {
    WipeOnExit wipe{newPassword};
    using R = BackendResult<BackendNone>;
    return Guarded<BackendNone>([&]() -> R {
        if (!ValidPassword(newPassword)) return R::Fail(BackendCode::InvalidPassword);
        if (!IsHex(resetCode, 32)) return R::Fail(BackendCode::NotFound);
        // Codes are looked up by their digest: nothing compares the secret
        // itself, and a wrong code costs no hashing.
        std::string codeHash = Digest(resetCode);
        auto find = [&] {
            auto& q = Prepare(
                "SELECT account FROM password_resets WHERE code_hash = ?1 AND expires_ms > ?2");
            q.BindBlob(1, codeHash).Bind(2, NowMs());
            std::optional<std::int64_t> account;
            if (q.Step()) account = q.Int(0);
            q.Reset();
            return account;
        };
        {
            std::lock_guard<std::mutex> lock(mutex_);
            Using use(*writer_);
            if (!find()) return R::Fail(BackendCode::NotFound);
        }
        std::string hash = HashPassword(newPassword);
        std::lock_guard<std::mutex> lock(mutex_);
        Using use(*writer_);
        Tx tx(*this);
        // Again inside the transaction: a code is used once, even by two requests at once.
        auto account = find();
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

// Tells whether a code is still live without using it up; ResetPassword checks again for itself. A
// database error reads as false.
bool BackendStore::ResetCodeLive(const std::string& resetCode) {
    if (!IsHex(resetCode, 32)) return false;
    auto r = Guarded<bool>([&]() -> BackendResult<bool> {
        Reader reader(*this);
        auto& q = Prepare("SELECT 1 FROM password_resets WHERE code_hash = ?1 AND expires_ms > ?2");
        q.BindBlob(1, Digest(resetCode)).Bind(2, NowMs());
        bool live = q.Step();
        q.Reset();
        return BackendResult<bool>::Success(live);
    });
    return r.Ok() && r.value;
}

BackendResult<BackendAccountInfo> BackendStore::GetAccountInfo(const std::string& token) {
    using R = BackendResult<BackendAccountInfo>;
    return ReadWithAccount<BackendAccountInfo>(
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
        std::string key = DisplayNameKey(name);
        // The id test lets an account choose a new spelling that has the same key as its present
        // name.
        auto& q = Prepare("SELECT 1 FROM accounts WHERE display_name_key = ?1 AND id <> ?2");
        q.Bind(1, key).Bind(2, *account);
        bool taken = q.Step();
        q.Reset();
        if (taken) return R::Fail(BackendCode::NameTaken);
        // mutex_ keeps out other threads but not other processes, so the UNIQUE key has the last
        // word. The low byte of an SQLite code is its primary code: SQLITE_CONSTRAINT_UNIQUE is
        // 2067, and 2067 & 0xff is 19, SQLITE_CONSTRAINT.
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
// Shared by the three upload calls that take names. Duplicates pass here, and each call deals with
// them in its own way.
bool ValidNames(const std::vector<std::string>& names) {
    if (names.empty() || names.size() > BackendStore::kMaxNamesPerRequest) return false;
    for (const auto& n : names)
        if (!BackendStore::ValidFileName(n)) return false;
    return true;
}
}  // namespace

// The download handle is the file name itself, so DownloadFile needs no table of handles and
// combines it with the session's account. length(body) gives the size in bytes without copying the
// body out.
BackendResult<std::vector<BackendFileEntry>> BackendStore::ListFiles(const std::string& token) {
    using R = BackendResult<std::vector<BackendFileEntry>>;
    return ReadWithAccount<std::vector<BackendFileEntry>>(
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
    return ReadWithAccount<std::string>(token, [&](const std::optional<std::int64_t>& account) -> R {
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

// Reserves a handle per name, all or none. PutFile then stores content under the handle and
// FinalizeUpload moves it into files; until that, downloads give the old file. A name listed twice
// in one call meets its own first slot and ends in UploadPending.
BackendResult<std::vector<BackendUploadSlot>> BackendStore::BeginUpload(
    const std::string& token, const std::vector<std::string>& names) {
    using R = BackendResult<std::vector<BackendUploadSlot>>;
    if (!ValidNames(names)) return R::Fail(BackendCode::InvalidRequest, "bad file names");
    return WithAccount<std::vector<BackendUploadSlot>>(
        token, [&](const std::optional<std::int64_t>& account) -> R {
            Sweep();
            std::int64_t now = NowMs();
            Tx tx(*this);
            // An upload left unfinished for too long is gone, and blocks nothing.
            Prepare("DELETE FROM uploads WHERE account = ?1 AND created_ms <= ?2")
                .Bind(1, *account)
                .Bind(2, now - options_.uploadLifetimeMs)
                .Run();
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
                    .Bind(4, now)
                    .Run();
                slots.push_back(std::move(slot));
            }
            // Files of the account, kept or on their way.
            auto& c = Prepare(
                "SELECT COUNT(*) FROM (SELECT name FROM files WHERE account = ?1 UNION "
                "SELECT name FROM uploads WHERE account = ?1)");
            // Counted after the inserts, so the new slots are included. UNION drops a name that is
            // both kept and on its way: with 9 files, sending one of them again plus one new name
            // makes 10. Too many rolls the slots back.
            c.Bind(1, *account);
            c.Step();
            std::int64_t files = c.Int(0);
            c.Reset();
            if (files > options_.maxFilesPerAccount)
                return R::Fail(BackendCode::QuotaExceeded,
                               "an account keeps at most " +
                                   std::to_string(options_.maxFilesPerAccount) + " files");
            tx.Commit();
            return R::Success(std::move(slots));
        });
}

// Stores the content of one pending upload; a second call with the same handle replaces the first.
// The handle must belong to the session's account and be younger than uploadLifetimeMs.
BackendResult<BackendNone> BackendStore::PutFile(const std::string& token,
                                                 const std::string& handle,
                                                 const std::string& bytes) {
    using R = BackendResult<BackendNone>;
    if (bytes.size() > kMaxFileBytes) return R::Fail(BackendCode::InvalidRequest, "file too large");
    return WithAccount<BackendNone>(token, [&](const std::optional<std::int64_t>& account) -> R {
        if (!IsHex(handle, 32)) return R::Fail(BackendCode::NotFound);
        Tx tx(*this);
        auto& u = Prepare(
            "SELECT name FROM uploads WHERE handle = ?1 AND account = ?2 AND created_ms > ?3");
        u.Bind(1, handle).Bind(2, *account).Bind(3, NowMs() - options_.uploadLifetimeMs);
        std::optional<std::string> name;
        if (u.Step()) name = u.Text(0);
        u.Reset();
        if (!name) return R::Fail(BackendCode::NotFound);
        // What the account would hold once every pending upload is finalised:
        // the files this one does not replace, the other uploads, and this one.
        auto& q = Prepare(
            "SELECT (SELECT COALESCE(SUM(length(body)), 0) FROM files WHERE account = ?1 AND "
            "name <> ?2) + (SELECT COALESCE(SUM(length(body)), 0) FROM uploads WHERE account = ?1 "
            "AND handle <> ?3)");
        // Say the account keeps a with 100 bytes and b with 200, c is pending with 50, and 150
        // bytes now come for a. The query gives 250 for b and c, leaves out the old a, and 400 is
        // held against the limit, which may be reached exactly. COALESCE is needed because SUM
        // over no rows is NULL.
        q.Bind(1, *account).Bind(2, *name).Bind(3, handle);
        q.Step();
        std::int64_t held = q.Int(0);
        q.Reset();
        if (held + static_cast<std::int64_t>(bytes.size()) > options_.maxBytesPerAccount)
            return R::Fail(BackendCode::QuotaExceeded,
                           "an account keeps at most " +
                               std::to_string(options_.maxBytesPerAccount) + " bytes");
        Prepare("UPDATE uploads SET body = ?1 WHERE handle = ?2 AND account = ?3")
            .BindBlob(1, bytes)
            .Bind(2, handle)
            .Bind(3, *account)
            .Run();
        tx.Commit();
        return kOk;
    });
}

// Each body creates or replaces the file of its name, and its upload row goes, which frees the
// name for the next BeginUpload. A name listed twice finds no upload the second time and fails the
// whole call.
BackendResult<BackendNone> BackendStore::FinalizeUpload(const std::string& token,
                                                        const std::vector<std::string>& names) {
    using R = BackendResult<BackendNone>;
    if (!ValidNames(names)) return R::Fail(BackendCode::InvalidRequest, "bad file names");
    return WithAccount<BackendNone>(token, [&](const std::optional<std::int64_t>& account) -> R {
        // All named files or none.
        Tx tx(*this);
        std::int64_t now = NowMs();
        for (const auto& name : names) {
            auto& q = Prepare(
                "SELECT body FROM uploads WHERE account = ?1 AND name = ?2 AND created_ms > ?3");
            q.Bind(1, *account).Bind(2, name).Bind(3, now - options_.uploadLifetimeMs);
            std::optional<std::string> body;
            // A NULL body is a slot that PutFile has not filled. An empty body is real content and
            // makes an empty file.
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
                .Bind(4, now)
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

// Names without a pending upload are passed over, so aborting twice answers Ok both times. Files
// already finalised are not touched.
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
//
// The boards' counting tree is StoreShared's; here it lives in board_buckets.

void BackendStore::MoveOnBoard(const std::string& statistic, const BoardPlace* from,
                               const BoardPlace* to) {
    // BoardMoves turns leaving `from` and entering `to` into count changes at the tree's levels; a
    // null `from` means a new entry. The row in stats is the caller's to write, in the same
    // transaction, since Position and Page need counts that match the rows.
    for (const auto& change : BoardMoves(from, to)) {
        Prepare(
            "INSERT INTO board_buckets(name, week, level, parent, digit, n) VALUES(?1, ?2, ?3, ?4, "
            "?5, ?6) ON CONFLICT(name, week, level, parent, digit) DO UPDATE SET n = n + excluded.n")
            .Bind(1, statistic)
            .Bind(2, change.week)
            .Bind(3, change.level)
            .Bind(4, change.parent)
            .Bind(5, change.digit)
            .Bind(6, change.delta)
            .Run();
        // The test is n <= 0, not n = 0, because Sweep may already have dropped the bucket of a
        // past week. Taking one away then inserts a row with -1, which this deletes at once.
        if (change.delta < 0)
            Prepare(
                "DELETE FROM board_buckets WHERE name = ?1 AND week = ?2 AND level = ?3 AND "
                "parent = ?4 AND digit = ?5 AND n <= 0")
                .Bind(1, statistic)
                .Bind(2, change.week)
                .Bind(3, change.level)
                .Bind(4, change.parent)
                .Bind(5, change.digit)
                .Run();
    }
}

namespace {
// One statement over every level: the later siblings of the entry's bucket at
// each level, and how many share its key (?1 name, ?2 week, then each level's
// parent and digit).
const std::string& PositionSql() {
    // Built once and kept in a static, because Prepare uses the text's address as its key.
    static const std::string sql = [] {
        std::string q = "SELECT COALESCE(SUM(later), 0), COALESCE(SUM(same), 0) FROM (";
        for (int level = 0; level < storeshared::kBucketLevels; ++level) {
            // After name and week come two parameters per level: level 0 has ?3 and ?4, level 1
            // has ?5 and ?6. Position binds by the same formula.
            std::string parent = "?" + std::to_string(3 + 2 * level);
            std::string digit = "?" + std::to_string(4 + 2 * level);
            if (level) q += " UNION ALL ";
            // Greater digits stand ahead of the entry. At level 0 an equal digit means an equal
            // key, so only there are the entries of the same digit counted as `same`.
            q += "SELECT SUM(CASE WHEN digit > " + digit + " THEN n ELSE 0 END) AS later, " +
                 (level == 0 ? "SUM(CASE WHEN digit = " + digit + " THEN n ELSE 0 END)" : std::string("0")) +
                 " AS same FROM board_buckets WHERE name = ?1 AND week = ?2 AND level = " +
                 std::to_string(level) + " AND parent = " + parent + " AND digit >= " + digit;
        }
        return q + ")";
    }();
    return sql;
}
}  // namespace

// Returns how many entries stand ahead, which is the 0-based position, by adding up bucket counts
// instead of visiting every better score. The arguments have to come from an existing stats row
// read in the same snapshot.
std::int64_t BackendStore::Position(const std::string& statistic, std::int64_t week,
                                    std::int64_t value, std::int64_t updatedMs,
                                    std::int64_t account) {
    std::uint64_t key = BoardKey(value, updatedMs);
    auto& q = Prepare(PositionSql().c_str());
    q.Bind(1, statistic).Bind(2, week);
    for (int level = 0; level < storeshared::kBucketLevels; ++level)
        q.Bind(3 + 2 * level, BucketParent(key, level)).Bind(4 + 2 * level, BucketDigit(key, level));
    q.Step();
    std::int64_t above = q.Int(0), sameKey = q.Int(1);
    q.Reset();
    if (sameKey <= 1) return above;
    // Others of the same value written in the same second: the few the buckets
    // cannot tell apart.
    auto& c = Prepare(
        "SELECT COUNT(*) FROM stats WHERE name = ?1 AND week = ?2 AND value = ?3 AND "
        "updated_ms >= ?6 AND (updated_ms < ?4 OR (updated_ms = ?4 AND account < ?5))");
    // Among equals the earlier write is ahead, then the lower account id. Say account 2 wrote 900
    // at 5100 ms, and accounts 4 and 7 wrote it at 5200 ms. For account 7, accounts 2 and 4 count,
    // so 2 is added.
    c.Bind(1, statistic).Bind(2, week).Bind(3, value).Bind(4, updatedMs).Bind(5, account)
        .Bind(6, FirstMsOfSecond(updatedMs));
    c.Step();
    above += c.Int(0);
    c.Reset();
    return above;
}

// A new value replaces the old one even if it is lower, and its time becomes now, so sending the
// same score again puts the entry behind others of that value. All scores of a request are written
// or none.
BackendResult<BackendNone> BackendStore::UpdateStatistics(
    const std::string& token, const std::vector<BackendStatistic>& stats) {
    using R = BackendResult<BackendNone>;
    if (stats.empty() || stats.size() > kMaxStatsPerRequest)
        return R::Fail(BackendCode::InvalidRequest);
    for (const auto& s : stats)
        if (!KnownBoard(s.name))
            return R::Fail(BackendCode::InvalidStatistic, "no leaderboard named " + s.name.substr(0, 64));
    return WithAccount<BackendNone>(token, [&](const std::optional<std::int64_t>& account) -> R {
        Sweep();
        std::int64_t now = NowMs();
        std::int64_t week = WeekOf(now) + 1;
        auto& n = Prepare("SELECT display_name IS NOT NULL FROM accounts WHERE id = ?1");
        n.Bind(1, *account);
        bool named = n.Step() && n.Int(0) != 0;
        n.Reset();
        // A board shows names: an account without one has no row to show.
        if (!named) return R::Fail(BackendCode::NameNeeded, "choose a display name first");
        Tx tx(*this);
        for (const auto& s : stats) {
            std::int64_t entryWeek = IsWeekly(s.name) ? week : 0;
            auto& old = Prepare(
                "SELECT week, value, updated_ms FROM stats WHERE account = ?1 AND name = ?2");
            old.Bind(1, *account).Bind(2, s.name);
            // The place to leave, read before the upsert overwrites it; it may lie in an earlier
            // week. If a request names a board twice, the second round finds the first one's row
            // here, so the counts still match.
            std::optional<BoardPlace> from;
            if (old.Step()) from = BoardPlace{old.Int(0), old.Int(1), old.Int(2)};
            old.Reset();
            Prepare(
                "INSERT INTO stats(account, name, week, value, updated_ms) VALUES(?1, ?2, ?3, ?4, "
                "?5) "
                "ON CONFLICT(account, name) DO UPDATE SET week = excluded.week, value = "
                "excluded.value, "
                "updated_ms = excluded.updated_ms")
                .Bind(1, *account)
                .Bind(2, s.name)
                .Bind(3, entryWeek)
                .Bind(4, s.value)
                .Bind(5, now)
                .Run();
            BoardPlace to{entryWeek, s.value, now};
            MoveOnBoard(s.name, from ? &*from : nullptr, &to);
        }
        tx.Commit();
        return kOk;
    });
}

// Names without a value are left out of the answer, not reported as 0. So is a weekly score of an
// earlier week, whose row stays in stats until a new score overwrites it.
BackendResult<std::vector<BackendStatistic>> BackendStore::GetStatistics(
    const std::string& token, const std::vector<std::string>& names) {
    using R = BackendResult<std::vector<BackendStatistic>>;
    if (names.size() > kMaxStatsPerRequest) return R::Fail(BackendCode::InvalidRequest);
    return ReadWithAccount<std::vector<BackendStatistic>>(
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

// Finds the page without reading all entries before it: FindBoardStart goes down the counts to the
// key at `start`, and the rows are read from there. Both reads have to see one snapshot, so
// callers hold a transaction. A start beyond the last entry gives a page with no entries.
BackendLeaderboard BackendStore::Page(const std::string& statistic, std::int64_t week, int start,
                                      int count) {
    BackendLeaderboard board;
    board.statisticName = statistic;
    board.startPosition = start;
    // Gives the children of one bucket, best digit first. The statement is reset before returning,
    // as the next call uses the same one for another bucket.
    auto at = FindBoardStart(start, [&](int level, std::int64_t parent) {
        auto& q = Prepare(
            "SELECT digit, n FROM board_buckets WHERE name = ?1 AND week = ?2 AND level = ?3 AND "
            "parent = ?4 ORDER BY digit DESC");
        q.Bind(1, statistic).Bind(2, week).Bind(3, level).Bind(4, parent);
        std::vector<std::pair<std::int64_t, std::int64_t>> children;
        while (q.Step()) children.emplace_back(q.Int(0), q.Int(1));
        q.Reset();
        return children;
    });
    if (at.past) return board;
    // A key stands for one value and one second, and skip is the number of that key's entries that
    // come before `start`.
    std::int64_t value = KeyValue(at.key), firstMs = KeyFirstMs(at.key), skip = at.skip;
    // From that key on: the rest of its value from its second, then the lower values.
    auto& q = Prepare(
        "SELECT display_name, value FROM ("
        "SELECT * FROM (SELECT a.display_name, s.value, s.updated_ms, s.account FROM stats s "
        "JOIN accounts a ON a.id = s.account WHERE s.name = ?1 AND s.week = ?2 AND s.value = ?3 "
        "AND s.updated_ms >= ?4 ORDER BY s.updated_ms, s.account LIMIT ?5 + ?6) "
        "UNION ALL "
        "SELECT * FROM (SELECT a.display_name, s.value, s.updated_ms, s.account FROM stats s "
        "JOIN accounts a ON a.id = s.account WHERE s.name = ?1 AND s.week = ?2 AND s.value < ?3 "
        "ORDER BY s.value DESC, s.updated_ms, s.account LIMIT ?5 + ?6)) "
        "ORDER BY value DESC, updated_ms, account LIMIT ?5 OFFSET ?6");
    // Neither half can contribute more than count + skip rows, so each is cut there. With a skip
    // of 2 and a count of 10, each half gives at most 12 rows, the outer query passes over 2 and
    // returns 10. Both halves sort in the order of the stats_board index.
    q.Bind(1, statistic).Bind(2, week).Bind(3, value).Bind(4, firstMs).Bind(5, count).Bind(6, skip);
    int position = start;
    while (q.Step()) board.entries.push_back({q.Text(0), position++, static_cast<int>(q.Int(1))});
    q.Reset();
    return board;
}

// Needs no session. Though nothing is written, the transaction matters: Page reads counts first
// and rows afterwards, and a score written in between would shift the page.
BackendResult<BackendLeaderboard> BackendStore::GetLeaderboard(const std::string& statistic,
                                                               int startPosition, int maxCount) {
    using R = BackendResult<BackendLeaderboard>;
    return Guarded<BackendLeaderboard>([&]() -> R {
        if (!KnownBoard(statistic)) return R::Fail(BackendCode::InvalidStatistic);
        if (startPosition < 0 || maxCount < 1 || maxCount > kMaxLeaderboardCount)
            return R::Fail(BackendCode::InvalidRequest);
        std::int64_t week = IsWeekly(statistic) ? WeekOf(NowMs()) + 1 : 0;
        Reader reader(*this);
        Tx read(*this, "BEGIN");
        auto board = Page(statistic, week, startPosition, maxCount);
        read.Commit();
        return R::Success(std::move(board));
    });
}

// Answers a page that contains the player's own entry, or one without entries if the account has
// no score there; on the weekly board only this week's counts.
BackendResult<BackendLeaderboard> BackendStore::GetLeaderboardAroundPlayer(
    const std::string& token, const std::string& statistic, int maxCount) {
    using R = BackendResult<BackendLeaderboard>;
    if (!KnownBoard(statistic)) return R::Fail(BackendCode::InvalidStatistic);
    if (maxCount < 1 || maxCount > kMaxLeaderboardCount) return R::Fail(BackendCode::InvalidRequest);
    std::int64_t week = IsWeekly(statistic) ? WeekOf(NowMs()) + 1 : 0;
    // The position and the page come from one snapshot of one week: a score
    // written in between would shift the page onto someone else's entry.
    return ReadWithAccount<BackendLeaderboard>(
        token, [&](const std::optional<std::int64_t>& account) -> R {
            auto& q = Prepare(
                "SELECT s.value, s.updated_ms, a.display_name FROM stats s, accounts a WHERE "
                "s.account = ?1 AND s.name = ?2 AND s.week = ?3 AND a.id = s.account");
            q.Bind(1, *account).Bind(2, statistic).Bind(3, week);
            bool found = q.Step();
            std::int64_t value = found ? q.Int(0) : 0, updated = found ? q.Int(1) : 0;
            std::string name = found ? q.Text(2) : std::string();
            q.Reset();
            if (!found) {
                BackendLeaderboard empty;
                empty.statisticName = statistic;
                return R::Success(std::move(empty));
            }
            std::int64_t position = Position(statistic, week, value, updated, *account);
            if (maxCount == 1) {
                // The player's own row, as every results screen asks it.
                BackendLeaderboard own;
                own.statisticName = statistic;
                own.startPosition = static_cast<int>(position);
                own.entries.push_back({name, static_cast<int>(position), static_cast<int>(value)});
                return R::Success(std::move(own));
            }
            // Puts the player in the middle as far as the top of the board allows. At position 20
            // with a maxCount of 10, (10 - 1) / 2 is 4 and the page covers 16 to 25. At position 1
            // with a maxCount of 5 the start would be -1 and becomes 0.
            int start = static_cast<int>(std::max<std::int64_t>(0, position - (maxCount - 1) / 2));
            return R::Success(Page(statistic, week, start, maxCount));
        });
}

// --- prizes -------------------------------------------------------------------------

BackendResult<std::vector<BackendCatalogItem>> BackendStore::GetCatalogItems() {
    using R = BackendResult<std::vector<BackendCatalogItem>>;
    return Guarded<std::vector<BackendCatalogItem>>([&]() -> R {
        Reader reader(*this);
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
    return ReadWithAccount<std::vector<
        BackendInventoryItem>>(token, [&](const std::optional<std::int64_t>& account) -> R {
        // The LEFT JOIN keeps items whose catalogue entry is gone, for instance after
        // SeedCatalogue brought a new list; their class is then empty. The instance id settles the
        // order of items granted in the same millisecond.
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

// Takes `count` uses or none. With 3 uses, taking 2 leaves 1; taking 2 again changes no row, and
// as the item still exists the answer is NoUsesLeft. Another account's item answers NotFound, just
// like an unknown one.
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
        bool taken = Changes() == 1;
        auto& q = Prepare("SELECT uses FROM inventory WHERE instance_id = ?1 AND account = ?2");
        q.Bind(1, instanceId).Bind(2, *account);
        std::optional<int> left;
        if (q.Step()) left = static_cast<int>(q.Int(0));
        q.Reset();
        if (!left) return R::Fail(BackendCode::NotFound);
        if (!taken) return R::Fail(BackendCode::NoUsesLeft);
        // A used-up item leaves the inventory, so a later request for it answers NotFound, not
        // NoUsesLeft.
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
    // The whole request is checked before anything is written, with sizes in bytes. Pairs are
    // added or replaced, and keys the request does not name keep their values.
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
    return ReadWithAccount<std::map<std::string, std::string>>(
        token, [&](const std::optional<std::int64_t>& account) -> R {
            // All pairs of the account are read and filtered below. An empty list of keys asks for
            // everything, and a key without a value is simply missing from the answer.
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

// With clockNeverBack set, the latest time answered is kept in the database and is the least that
// is answered next, even after a restart. With 5000 stored and the clock at 4800, the answer is
// 5000 again.
BackendResult<std::int64_t> BackendStore::GetTime() {
    if (!options_.clockNeverBack) return BackendResult<std::int64_t>::Success(NowMs());
    return Guarded<std::int64_t>([&]() -> BackendResult<std::int64_t> {
        std::lock_guard<std::mutex> lock(mutex_);
        Using use(*writer_);
        Tx tx(*this);
        auto& q = Prepare("SELECT latest_ms FROM clock WHERE id = 1");
        std::int64_t now = NowMs();
        if (q.Step()) now = std::max(now, q.Int(0));
        q.Reset();
        Prepare(
            "INSERT INTO clock(id, latest_ms) VALUES(1, ?1) ON CONFLICT(id) DO UPDATE SET "
            "latest_ms = excluded.latest_ms")
            .Bind(1, now)
            .Run();
        tx.Commit();
        return BackendResult<std::int64_t>::Success(now);
    });
}

// --- operator ---------------------------------------------------------------------

BackendResult<int> BackendStore::SeedCatalogue(const std::string& jsonText) {
    using R = BackendResult<int>;
    // Parsed in full before the database is touched, so bad text leaves the present catalogue in
    // place.
    auto parsed = storeshared::ParseCatalogue(jsonText);
    if (!parsed.Ok()) return R::Fail(parsed.code, parsed.report);
    const std::vector<BackendCatalogItem>& items = parsed.value;
    return Guarded<int>([&]() -> R {
        std::lock_guard<std::mutex> lock(mutex_);
        Using use(*writer_);
        Tx tx(*this);
        // The new list replaces the old one entirely, and readers see the old one until the
        // commit. Granted items stay, as inventory has no foreign key to the catalogue.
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

// Finds the account by its e-mail in lower case, as Register stores it, and answers the instance
// id that ConsumeItem takes. The item has to be in the catalogue now. Granting it twice makes two
// instances, each with its own uses.
BackendResult<std::string> BackendStore::GrantItem(const std::string& email,
                                                   const std::string& itemId, int uses) {
    using R = BackendResult<std::string>;
    return Guarded<std::string>([&]() -> R {
        if (uses < 1 || uses > 1000)
            return R::Fail(BackendCode::InvalidRequest, "uses go from 1 to 1000");
        std::lock_guard<std::mutex> lock(mutex_);
        Using use(*writer_);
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
