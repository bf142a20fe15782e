#pragma once
// A thin RAII layer over SQLite's C API: a connection with its prepared statements kept for
// reuse, and a statement cursor that binds parameters by position (never by pasting text).
#include "server/store/Store.h"

#include <sqlite3.h>
#include <string>
#include <string_view>
#include <unordered_map>

namespace sdserver::sqlite {

class Statement;

class Connection {
public:
    // Opens (creating when asked) the file in WAL mode with full syncs and foreign keys on.
    Connection(const std::string& path, bool create);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void Exec(const char* sql); // fixed SQL text only
    sqlite3* Raw() const { return db_; }
    sqlite3_stmt* Prepared(const char* sql);
    [[noreturn]] void Fail(const char* what) const;

private:
    sqlite3* db_ = nullptr;
    std::unordered_map<const char*, sqlite3_stmt*> cache_;
};

// One use of a cached statement; resets it when done.
class Statement {
public:
    Statement(Connection& c, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int i, std::int64_t v);
    Statement& Bind(int i, int v) { return Bind(i, static_cast<std::int64_t>(v)); }
    Statement& Bind(int i, std::string_view v);
    Statement& BindBlob(int i, const void* data, std::size_t size);
    bool Step();  // true while a row is ready
    void Run();   // steps to the end
    std::int64_t Int(int col) const { return sqlite3_column_int64(s_, col); }
    std::string Text(int col) const;
    std::string Blob(int col) const;
    int Changes() const;

private:
    Connection& c_;
    sqlite3_stmt* s_;
};

// BEGIN IMMEDIATE … COMMIT, rolled back if left by an exception.
class Transaction {
public:
    explicit Transaction(Connection& c);
    ~Transaction();
    void Commit();

private:
    Connection& c_;
    bool done_ = false;
};

// One read transaction around several statements: the snapshot is taken once, and the
// shared-memory lock of the write-ahead log is taken once instead of per statement.
class ReadTransaction {
public:
    explicit ReadTransaction(Connection& c);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    Connection& c_;
};

} // namespace sdserver::sqlite
