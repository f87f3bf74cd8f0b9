/*
 * Runs SQL through libpq and turns its C handles and status codes into owned objects and
 * exceptions. Run and Exec both hand what libpq returns to Check, which throws PgError on anything
 * but success. Run remembers prepared statement names in prepared_, which has to match the
 * server's session, so Reset and an error on a broken connection clear it. Transaction works
 * through Exec and keeps a reference to its Connection, which must outlive it.
 */
#include "platform/hosted/PgConnection.h"

#include <libpq-fe.h>

#include <cstdlib>

namespace platform::pg {

namespace {
std::string FirstLine(const char* message) {
    std::string s = message ? message : "";
    auto nl = s.find('\n');
    if (nl != std::string::npos) s.erase(nl);
    return s.empty() ? "PostgreSQL error" : s;
}
}  // namespace

Params& Params::Int(std::int64_t v) {
    values_.push_back({std::to_string(v), false, false});
    return *this;
}
Params& Params::Text(const std::string& v) {
    values_.push_back({v, false, false});
    return *this;
}
Params& Params::Bytes(const std::string& v) {
    values_.push_back({v, false, true});
    return *this;
}
Params& Params::Null() {
    values_.push_back({std::string(), true, false});
    return *this;
}

void Result::Free::operator()(pg_result* r) const { PQclear(r); }
Result::Result(pg_result* r) : r_(r) {}
int Result::Rows() const { return r_ ? PQntuples(r_.get()) : 0; }
// libpq gives the count as text, and an empty string for a command that has none; that case, like
// an absent result, yields 0.
std::int64_t Result::Affected() const {
    const char* n = r_ ? PQcmdTuples(r_.get()) : "";
    return n && *n ? std::strtoll(n, nullptr, 10) : 0;
}
bool Result::IsNull(int row, int col) const { return PQgetisnull(r_.get(), row, col) != 0; }
// A NULL column reads as an empty string here, so IsNull is what tells the two apart.
std::string Result::Text(int row, int col) const {
    return std::string(PQgetvalue(r_.get(), row, col), PQgetlength(r_.get(), row, col));
}
std::int64_t Result::Int(int row, int col) const {
    return std::strtoll(PQgetvalue(r_.get(), row, col), nullptr, 10);
}
std::string Result::Bytes(int row, int col) const {
    std::size_t n = 0;
    // Run asks for results in text format, so a bytea value arrives escaped, for example \x4869
    // for the two bytes "Hi". The decoded buffer is libpq's own and goes back through PQfreemem
    // once copied.
    unsigned char* raw = PQunescapeBytea(
        reinterpret_cast<const unsigned char*>(PQgetvalue(r_.get(), row, col)), &n);
    if (!raw) throw PgError("out of memory reading bytes", "");
    std::string out(reinterpret_cast<const char*>(raw), n);
    PQfreemem(raw);
    return out;
}

Connection::Connection(const std::string& conninfo) {
    conn_ = PQconnectdb(conninfo.c_str());
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        std::string why = conn_ ? FirstLine(PQerrorMessage(conn_)) : "out of memory";
        // A constructor that throws gets no destructor call, so the handle is closed here; libpq
        // returns one even for a failed connection.
        if (conn_) PQfinish(conn_);
        conn_ = nullptr;
        throw PgError("cannot connect to the PostgreSQL database: " + why, "");
    }
    // Notices (such as "relation already exists, skipping") are not errors.
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
}

Connection::~Connection() {
    if (conn_) PQfinish(conn_);
}

bool Connection::Broken() const { return !conn_ || PQstatus(conn_) != CONNECTION_OK; }

bool Connection::Reset() {
    if (!conn_) return false;
    PQreset(conn_);
    // The new session knows none of the old prepared statements; names start again at zq0.
    prepared_.clear();
    return PQstatus(conn_) == CONNECTION_OK;
}

// A null result counts as a fatal error. Without a primary message the connection's own text is
// used, and without a state sqlState stays empty.
void Connection::Check(const Result& result) {
    pg_result* r = result.Raw();
    ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    if (Broken()) prepared_.clear();
    throw PgError(FirstLine(primary ? primary : PQerrorMessage(conn_)), state ? state : "");
}

Result Connection::Run(const char* sql, const Params& params) {
    auto it = prepared_.find(sql);
    if (it == prepared_.end()) {
        // The map's size makes the name: zq0, then zq1. The entry is added after Check passes, so
        // a failed prepare is tried again on the next Run.
        std::string name = "zq" + std::to_string(prepared_.size());
        Check(Result(PQprepare(conn_, name.c_str(), sql, 0, nullptr)));
        it = prepared_.emplace(sql, name).first;
    }
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    for (const auto& v : params.values_) {
        // A null pointer is how libpq takes SQL NULL. The other pointers refer into params, which
        // must stay unchanged until the call returns.
        values.push_back(v.isNull ? nullptr : v.data.data());
        lengths.push_back(static_cast<int>(v.data.size()));
        formats.push_back(v.binary ? 1 : 0);
    }
    Result result(PQexecPrepared(conn_, it->second.c_str(), static_cast<int>(values.size()),
                                 values.data(), lengths.data(), formats.data(), 0));
    Check(result);
    return result;
}

void Connection::Exec(const std::string& sql) {
    Check(Result(PQexec(conn_, sql.c_str())));
}

Transaction::Transaction(Connection& c, const char* begin) : c_(c) { c_.Exec(begin); }

Transaction::~Transaction() {
    if (done_) return;
    // An exception leaving a destructor would end the program.
    try {
        if (!c_.Broken()) c_.Exec("ROLLBACK");
    } catch (...) {
        // A connection lost mid-transaction: the server rolls it back itself.
    }
}

void Transaction::Commit() {
    c_.Exec("COMMIT");
    // Reached when COMMIT did not throw; otherwise the destructor still tries a rollback.
    done_ = true;
}

// False means either no password or an unreadable string; error is written just in the second
// case. An empty password counts as none.
bool ConninfoHasPassword(const std::string& conninfo, std::string& error) {
    char* err = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &err);
    if (!options) {
        error = FirstLine(err ? err : "not a PostgreSQL connection string");
        if (err) PQfreemem(err);
        return false;
    }
    bool has = false;
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (std::string(o->keyword) == "password" && o->val && *o->val) has = true;
    PQconninfoFree(options);
    return has;
}

bool LooksLikeConninfo(const std::string& text) {
    if (text.rfind("postgresql://", 0) == 0 || text.rfind("postgres://", 0) == 0) return true;
    // "host=/run/db dbname=zq": a keyword before any slash (a file path has none).
    std::size_t eq = text.find('=');
    // "host=/run/db" has '=' at 4 and '/' at 5, so it passes; "/a=b" has them at 2 and 0 and does
    // not. With no slash, find gives npos, which is larger than any position.
    return eq != std::string::npos && eq > 0 && eq < text.find('/');
}

}  // namespace platform::pg
