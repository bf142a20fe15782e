#pragma once
// A thin layer over libpq: a connection whose statements are prepared once and run with bound
// parameters (never pasted into SQL text), a result read by row and column, a pool of
// connections shared by a process's worker threads, and a transaction that rolls back when
// left by an exception.
//
// A lost server (restarted, unreachable) surfaces as StoreUnavailable; the pool reconnects on
// the next lease, at most once every kRetryMs, so an outage is answered quickly, not waited on.
#include "server/store/Store.h"

#include <libpq-fe.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sdserver::pg {

// One bound parameter: text (PostgreSQL casts it to the column's type) or raw bytes.
struct Param {
    Param(std::int64_t v) : Value(std::to_string(v)) {}
    Param(int v) : Value(std::to_string(v)) {}
    Param(std::string v) : Value(std::move(v)) {}
    Param(const char* v) : Value(v) {}
    static Param Bytes(const void* data, std::size_t size) {
        Param p(std::string(static_cast<const char*>(data), size));
        p.Binary = true;
        return p;
    }
    std::string Value;
    bool Binary = false;
};

// A PostgreSQL array literal of `items` ("{"a","b\"c"}"), bound as one parameter.
std::string ArrayLiteral(const std::vector<std::string>& items);

class Result {
public:
    explicit Result(PGresult* r) : r_(r) {}
    ~Result() { PQclear(r_); }
    Result(Result&& o) noexcept : r_(o.r_) { o.r_ = nullptr; }
    Result& operator=(Result&&) = delete;
    Result(const Result&) = delete;

    int Rows() const { return PQntuples(r_); }
    std::string Text(int row, int col) const { return {PQgetvalue(r_, row, col), static_cast<std::size_t>(PQgetlength(r_, row, col))}; }
    std::int64_t Int(int row, int col) const;
    // A bytea column in the text form ("\x" and hex digits), as raw bytes.
    std::string Bytes(int row, int col) const;
    bool Null(int row, int col) const { return PQgetisnull(r_, row, col) != 0; }
    // Rows a command changed (INSERT, UPDATE, DELETE).
    std::int64_t Changes() const;

private:
    PGresult* r_;
};

class Connection {
public:
    // Connects (throws StoreUnavailable when the server cannot be reached, StoreError for a
    // refused login or a malformed address).
    explicit Connection(const std::string& url);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs a statement of fixed text with bound parameters; prepared on first use.
    Result Run(const char* sql, const std::vector<Param>& params = {});
    // Runs fixed SQL text with no parameters (migrations, BEGIN/COMMIT, DDL).
    void Exec(const std::string& sql);
    bool Broken() const { return broken_ || PQstatus(c_) != CONNECTION_OK; }

private:
    [[noreturn]] void Fail(PGresult* r, const char* what);
    PGconn* c_ = nullptr;
    std::unordered_map<const char*, std::string> prepared_; // SQL text (static) → statement name
    bool broken_ = false;
};

class Pool;

// A connection borrowed from the pool; given back when it goes out of scope. A connection
// found broken is dropped instead, and the next lease connects afresh.
class Lease {
public:
    Lease(Pool& pool, std::unique_ptr<Connection> c) : pool_(&pool), c_(std::move(c)) {}
    ~Lease();
    Lease(Lease&& o) noexcept : pool_(o.pool_), c_(std::move(o.c_)) {}
    Lease(const Lease&) = delete;
    Connection* operator->() const { return c_.get(); }
    Connection& operator*() const { return *c_; }

private:
    Pool* pool_;
    std::unique_ptr<Connection> c_;
};

class Pool {
public:
    static constexpr int kRetryMs = 250;
    // Connects one connection now, so a wrong address fails at start; the rest on demand.
    Pool(std::string url, int size);
    Lease Acquire();
    const std::string& Url() const { return url_; }

private:
    friend class Lease;
    void Give(std::unique_ptr<Connection> c);
    std::string url_;
    int size_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<Connection>> idle_;
    int out_ = 0; // leased or being connected
    std::chrono::steady_clock::time_point nextTry_{};
};

// BEGIN … COMMIT on one leased connection, rolled back if left by an exception.
class Transaction {
public:
    explicit Transaction(Connection& c) : c_(c) { c_.Exec("BEGIN"); }
    ~Transaction();
    Transaction(const Transaction&) = delete;
    void Commit() {
        c_.Exec("COMMIT");
        done_ = true;
    }

private:
    Connection& c_;
    bool done_ = false;
};

// The address with any password replaced by "***", for messages.
std::string Redacted(const std::string& url);

} // namespace sdserver::pg
