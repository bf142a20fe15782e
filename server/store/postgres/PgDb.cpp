#include "server/store/postgres/PgDb.h"

#include <cstring>

namespace sdserver::pg {

namespace {

// Errors that mean "the server is not there right now" rather than "this statement is wrong":
// connection exceptions (08), shutdown and start-up (57P01-57P03), too many connections (53300).
bool OutOfReach(PGresult* r) {
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    if (!state) return true; // no answer at all: the connection went away
    return std::strncmp(state, "08", 2) == 0 || std::strncmp(state, "57P0", 4) == 0 || std::strcmp(state, "53300") == 0;
}

std::string Trimmed(const char* text) {
    std::string s = text ? text : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

int Nibble(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

} // namespace

std::string ArrayLiteral(const std::vector<std::string>& items) {
    std::string out = "{";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ',';
        out += '"';
        for (char c : items[i]) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    }
    out += '}';
    return out;
}

std::string Redacted(const std::string& url) {
    // postgresql://user:password@host/db → postgresql://user:***@host/db
    const auto scheme = url.find("://");
    if (scheme == std::string::npos) return url;
    const auto at = url.find('@', scheme + 3);
    if (at == std::string::npos) return url;
    const auto colon = url.find(':', scheme + 3);
    std::string out = url;
    if (colon != std::string::npos && colon < at) out.replace(colon + 1, at - colon - 1, "***");
    // a password given as a query parameter
    if (auto p = out.find("password="); p != std::string::npos) {
        auto end = out.find('&', p);
        out.replace(p + 9, (end == std::string::npos ? out.size() : end) - p - 9, "***");
    }
    return out;
}

std::int64_t Result::Int(int row, int col) const {
    const char* v = PQgetvalue(r_, row, col);
    if (!v || !*v) return 0;
    if (v[0] == 't' && v[1] == 0) return 1; // booleans
    if (v[0] == 'f' && v[1] == 0) return 0;
    return std::strtoll(v, nullptr, 10);
}

std::string Result::Bytes(int row, int col) const {
    const char* v = PQgetvalue(r_, row, col);
    const std::size_t n = static_cast<std::size_t>(PQgetlength(r_, row, col));
    if (n < 2 || v[0] != '\\' || v[1] != 'x') return {};
    std::string out((n - 2) / 2, '\0');
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>(Nibble(v[2 + 2 * i]) * 16 + Nibble(v[3 + 2 * i]));
    return out;
}

std::int64_t Result::Changes() const {
    const char* n = PQcmdTuples(r_);
    return n && *n ? std::strtoll(n, nullptr, 10) : 0;
}

Connection::Connection(const std::string& url) {
    // A short connect time-out: an unreachable database is answered with 503 in seconds.
    const char* keys[] = {"dbname", "connect_timeout", "application_name", nullptr};
    const char* values[] = {url.c_str(), "3", "slapduel-server", nullptr};
    c_ = PQconnectdbParams(keys, values, 1);
    if (!c_) throw StoreUnavailable("cannot reach the database: out of memory");
    if (PQstatus(c_) != CONNECTION_OK) {
        std::string why = Trimmed(PQerrorMessage(c_));
        PQfinish(c_);
        c_ = nullptr;
        // A refused password or a database that does not exist will not heal by waiting.
        if (why.find("authentication") != std::string::npos || why.find("does not exist") != std::string::npos ||
            why.find("invalid") != std::string::npos)
            throw StoreError("cannot open the database " + Redacted(url) + ": " + why);
        throw StoreUnavailable("cannot reach the database " + Redacted(url) + ": " + why);
    }
    PQsetNoticeProcessor(c_, [](void*, const char*) {}, nullptr); // "relation already exists, skipping"
}

Connection::~Connection() {
    if (c_) PQfinish(c_);
}

void Connection::Fail(PGresult* r, const char* what) {
    std::string why = Trimmed(r ? PQresultErrorMessage(r) : PQerrorMessage(c_));
    if (why.empty()) why = Trimmed(PQerrorMessage(c_));
    const bool gone = OutOfReach(r) || PQstatus(c_) != CONNECTION_OK;
    if (r) PQclear(r);
    if (gone) {
        broken_ = true;
        throw StoreUnavailable(std::string("the database went away (") + what + "): " + why);
    }
    throw StoreError(why);
}

Result Connection::Run(const char* sql, const std::vector<Param>& params) {
    auto it = prepared_.find(sql);
    if (it == prepared_.end()) {
        std::string name = "s" + std::to_string(prepared_.size());
        PGresult* r = PQprepare(c_, name.c_str(), sql, 0, nullptr);
        if (PQresultStatus(r) != PGRES_COMMAND_OK) Fail(r, "prepare");
        PQclear(r);
        it = prepared_.emplace(sql, std::move(name)).first;
    }
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    for (const auto& p : params) {
        values.push_back(p.Value.data());
        lengths.push_back(static_cast<int>(p.Value.size()));
        formats.push_back(p.Binary ? 1 : 0);
    }
    PGresult* r = PQexecPrepared(c_, it->second.c_str(), static_cast<int>(params.size()), values.data(), lengths.data(),
                                 formats.data(), 0);
    const auto status = PQresultStatus(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) Fail(r, "statement");
    return Result(r);
}

void Connection::Exec(const std::string& sql) {
    PGresult* r = PQexec(c_, sql.c_str());
    const auto status = PQresultStatus(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) Fail(r, "command");
    PQclear(r);
}

Transaction::~Transaction() {
    if (done_ || c_.Broken()) return;
    try {
        c_.Exec("ROLLBACK");
    } catch (...) {
        // The connection is marked broken and dropped by its lease.
    }
}

Lease::~Lease() {
    if (pool_ && c_) pool_->Give(std::move(c_));
}

Pool::Pool(std::string url, int size) : url_(std::move(url)), size_(std::max(1, size)) {
    idle_.push_back(std::make_unique<Connection>(url_));
}

Lease Pool::Acquire() {
    std::unique_lock lock(mutex_);
    // Wait for a connection while all are in use; a request never waits longer than this.
    if (!freed_.wait_for(lock, std::chrono::seconds(10), [&] { return !idle_.empty() || out_ < size_; }))
        throw StoreUnavailable("every database connection is busy");
    if (!idle_.empty()) {
        auto c = std::move(idle_.back());
        idle_.pop_back();
        ++out_;
        return Lease(*this, std::move(c));
    }
    const auto now = std::chrono::steady_clock::now();
    if (now < nextTry_) throw StoreUnavailable("the database cannot be reached just now");
    ++out_;
    lock.unlock();
    try {
        return Lease(*this, std::make_unique<Connection>(url_));
    } catch (...) {
        lock.lock();
        --out_;
        nextTry_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRetryMs);
        freed_.notify_one();
        throw;
    }
}

void Pool::Give(std::unique_ptr<Connection> c) {
    std::lock_guard lock(mutex_);
    --out_;
    if (c && !c->Broken()) idle_.push_back(std::move(c));
    else {
        // One broken connection usually means all are: drop the idle ones too, so the next
        // requests reconnect instead of each finding out on its own.
        idle_.clear();
    }
    freed_.notify_one();
}

} // namespace sdserver::pg
