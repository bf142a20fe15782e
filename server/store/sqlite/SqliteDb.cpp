/*
 * Wraps SQLite so that failures surface as StoreError and cleanup happens in destructors. A
 * Statement borrows a prepared statement from its Connection, is bound and stepped, and hands it
 * back reset for the next use. The same SQL literal must therefore not be in use twice at once on
 * one connection.
 */
#include "server/store/sqlite/SqliteDb.h"

#include <unistd.h>

namespace sdserver::sqlite {

Connection::Connection(const std::string& path, bool create) {
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        // A failed open can still leave a handle to close; the message was copied first because it
        // belongs to that handle.
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError("cannot open database " + path + ": " + why);
    }
    // Several server processes share the file's one write lock. SQLite's own busy timeout
    // sleeps in growing steps (up to 100 ms), so a lock freed a millisecond later is missed
    // for a long while; poll it every half millisecond instead, for up to ten seconds.
    sqlite3_busy_handler(
        db_, [](void*, int tries) { return tries < 20000 ? (::usleep(500), 1) : 0; }, nullptr);
    sqlite3_extended_result_codes(db_, 1);
    // A file that is not a database opens and fails at its first statement: the handle is
    // closed here, as no destructor runs for a constructor that throws.
    try {
        // SQLite keeps this setting per connection, and ON DELETE CASCADE does nothing without it.
        Exec("PRAGMA foreign_keys=ON");
        Exec("PRAGMA synchronous=FULL");
    } catch (...) {
        for (auto& [sql, stmt] : cache_)
            sqlite3_finalize(stmt);
        cache_.clear();
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

// Statements are finalized first: sqlite3_close refuses to close a connection that still has some.
Connection::~Connection() {
    for (auto& [sql, stmt] : cache_)
        sqlite3_finalize(stmt);
    sqlite3_close(db_);
}

void Connection::Exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string why = err ? err : sqlite3_errmsg(db_);
        sqlite3_free(err);
        throw StoreError(why);
    }
}

// The cache compares pointers, not text, so sql must be a literal; a reused buffer would bring
// back the statement of its earlier text.
sqlite3_stmt* Connection::Prepared(const char* sql) {
    auto it = cache_.find(sql);
    if (it != cache_.end()) return it->second;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) Fail("prepare");
    cache_.emplace(sql, s);
    return s;
}

void Connection::Fail(const char* what) const {
    throw StoreError(std::string("database ") + what + " failed: " + sqlite3_errmsg(db_));
}

Statement::Statement(Connection& c, const char* sql) : c_(c), s_(c.Prepared(sql)) {}

// The reset ends the statement's hold on its read snapshot; bindings survive a reset, so they are
// cleared separately.
Statement::~Statement() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
}

Statement& Statement::Bind(int i, std::int64_t v) {
    if (sqlite3_bind_int64(s_, i, v) != SQLITE_OK) c_.Fail("bind");
    return *this;
}

Statement& Statement::Bind(int i, std::string_view v) {
    if (sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT) != SQLITE_OK) c_.Fail("bind");
    return *this;
}

Statement& Statement::BindBlob(int i, const void* data, std::size_t size) {
    if (sqlite3_bind_blob(s_, i, data, static_cast<int>(size), SQLITE_TRANSIENT) != SQLITE_OK) c_.Fail("bind");
    return *this;
}

bool Statement::Step() {
    int rc = sqlite3_step(s_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Extended codes keep the basic code in the low byte: 2067 (a unique constraint) & 0xff is 19,
    // SQLITE_CONSTRAINT.
    if ((rc & 0xff) == SQLITE_CONSTRAINT) throw StoreError(std::string("refused: ") + sqlite3_errmsg(c_.Raw()));
    c_.Fail("step");
}

void Statement::Run() {
    while (Step()) {
    }
}

std::string Statement::Text(int col) const {
    auto p = sqlite3_column_text(s_, col);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(s_, col)))
             : std::string();
}

std::string Statement::Blob(int col) const {
    auto p = static_cast<const char*>(sqlite3_column_blob(s_, col));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s_, col))) : std::string();
}

// The count belongs to the connection's latest completed write, so read it before running another.
int Statement::Changes() const { return sqlite3_changes(c_.Raw()); }

// IMMEDIATE takes the write lock here, where the busy handler can wait for it, not halfway through
// the work.
Transaction::Transaction(Connection& c) : c_(c) { c_.Exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
    if (!done_) sqlite3_exec(c_.Raw(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::Commit() {
    c_.Exec("COMMIT");
    // Set only after COMMIT succeeds, so a failed commit is still rolled back by the destructor.
    done_ = true;
}

ReadTransaction::ReadTransaction(Connection& c) : c_(c) { Statement(c_, "BEGIN").Run(); }

// Uses the C calls directly because Step can throw. Statements declared after this object are
// reset before it commits.
ReadTransaction::~ReadTransaction() {
    sqlite3_stmt* s = c_.Prepared("COMMIT");
    sqlite3_step(s);
    sqlite3_reset(s);
}

} // namespace sdserver::sqlite
