#pragma once
// A small RAII layer over libpq: one connection, statements prepared once per
// connection and always run with bound parameters, results owned by value.
// Errors throw PgError with the server's SQLSTATE.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

namespace platform::pg {

struct PgError : std::runtime_error {
    std::string sqlState;  // "23505" for a unique violation; empty for a lost connection
    PgError(const std::string& what, std::string state)
        : std::runtime_error(what), sqlState(std::move(state)) {}
};

// Parameters in the order of $1, $2...: text, or bytes sent in binary form.
class Params {
public:
    Params& Int(std::int64_t v);
    Params& Text(const std::string& v);
    Params& Bytes(const std::string& v);
    Params& Null();

private:
    friend class Connection;
    struct Value {
        std::string data;
        bool isNull = false;
        bool binary = false;
    };
    std::vector<Value> values_;
};

class Result {
public:
    Result() = default;
    explicit Result(pg_result* r);
    int Rows() const;
    // Rows a statement touched (UPDATE, DELETE, INSERT without RETURNING).
    std::int64_t Affected() const;
    bool IsNull(int row, int col) const;
    std::string Text(int row, int col) const;
    std::int64_t Int(int row, int col) const;
    // A bytea column, decoded.
    std::string Bytes(int row, int col) const;
    pg_result* Raw() const { return r_.get(); }

private:
    struct Free {
        void operator()(pg_result* r) const;
    };
    std::unique_ptr<pg_result, Free> r_;
};

class Connection {
public:
    // Throws PgError when the server cannot be reached. The connection string
    // never reaches a log or an error text.
    explicit Connection(const std::string& conninfo);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // A statement with parameters, prepared on first use; `sql` is a literal,
    // so its address names it.
    Result Run(const char* sql, const Params& params = Params());
    // Statements without parameters (schema, transaction control).
    void Exec(const std::string& sql);
    bool Broken() const;
    // Reconnects a broken connection; false when the server is still away.
    bool Reset();

private:
    // Throws PgError unless the result is a success.
    void Check(const Result& r);
    pg_conn* conn_ = nullptr;
    std::map<const char*, std::string> prepared_;
};

// A transaction on a connection, rolled back unless committed.
class Transaction {
public:
    explicit Transaction(Connection& c, const char* begin = "BEGIN");
    ~Transaction();
    void Commit();

private:
    Connection& c_;
    bool done_ = false;
};

// Whether a libpq connection string or URI holds a password; `error` says why
// one cannot be read at all.
bool ConninfoHasPassword(const std::string& conninfo, std::string& error);
// Whether a --db value names a PostgreSQL database rather than a file:
// "postgresql://", "postgres://" or "key=value" pairs.
bool LooksLikeConninfo(const std::string& text);

}  // namespace platform::pg
