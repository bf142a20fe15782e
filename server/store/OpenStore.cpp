/*
 * Chooses the back end with the same PgStore::IsUrl test that IsDatabaseServer answers with, so
 * both agree; only PgStore receives the pool size and retention days.
 */
#include "server/store/OpenStore.h"

#include "server/store/postgres/PgStore.h"
#include "server/store/sqlite/SqliteStore.h"

namespace sdserver {

bool IsDatabaseServer(const std::string& db) { return PgStore::IsUrl(db); }

std::unique_ptr<Store> OpenStore(const std::string& db, int connections, int keepEventsDays) {
    if (PgStore::IsUrl(db)) return std::make_unique<PgStore>(db, connections, keepEventsDays);
    return std::make_unique<SqliteStore>(db);
}

} // namespace sdserver
