#pragma once
// The store named by --db: a PostgreSQL address ("postgresql://…") or a SQLite file path.
#include "server/store/Store.h"

#include <memory>
#include <string>

namespace sdserver {

// Opens and migrates the store (throws StoreUnavailable when a database server cannot be
// reached, StoreError otherwise). `connections` sizes a database server's pool.
std::unique_ptr<Store> OpenStore(const std::string& db, int connections = 8);

// True when `db` names a database server rather than a file.
bool IsDatabaseServer(const std::string& db);

} // namespace sdserver
