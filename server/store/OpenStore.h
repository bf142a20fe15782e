#pragma once
// The store named by --db: a PostgreSQL address ("postgresql://…") or a SQLite file path.
#include "server/store/Store.h"

#include <memory>
#include <string>

namespace sdserver {

// How many days of analytics events a serving process keeps by default: a year.
inline constexpr int kKeepEventsDays = 365;

// Opens and migrates the store (throws StoreUnavailable when a database server cannot be
// reached, StoreError otherwise). `connections` sizes a database server's pool; a database
// server drops the events older than `keepEventsDays` days (0, as the admin tool and the demo
// open it: none; a file keeps all of its events, which its dashboard counts from).
std::unique_ptr<Store> OpenStore(const std::string& db, int connections = 8, int keepEventsDays = 0);

// True when `db` names a database server rather than a file.
bool IsDatabaseServer(const std::string& db);

} // namespace sdserver
