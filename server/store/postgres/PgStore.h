#pragma once
// The store in a PostgreSQL database, for several server processes (or boxes) on one
// database. Each process keeps a pool of connections; every statement is prepared once per
// connection and runs with bound parameters. The schema is migrated at open, under an
// advisory lock so processes starting together migrate once.
//
// Analytics are kept for a year and more: events sit in one table partitioned by the day of
// the device's clock (a partition is made the first time a day is seen; a clock far off is
// counted on the nearest day the server keeps, kPastDays back or kAheadDays ahead), and every
// batch adds to daily roll-ups in the same transaction, so the dashboard reads a few rows per
// day instead of every event. Roll-up rows are spread over kShards rows per key so that
// concurrent batches of one game do not queue on one row lock.
//
// An event id is unique per project and day; a resent batch carries the same times, so it
// lands on the same day and is counted as duplicates.
//
// The events themselves are kept for a set number of days (the serving processes' setting;
// a year unless told otherwise): older day partitions are dropped at open and whenever the
// server's day turns. The roll-ups stay, so the dashboard's figures for those days stay too,
// and no event is counted on a day the store no longer keeps.
#include "server/crypto/SecretBox.h"
#include "server/store/Store.h"
#include "server/store/postgres/PgDb.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <set>

namespace sdserver {

class PgStore final : public Store {
public:
    static constexpr int kPastDays = 400;
    static constexpr int kAheadDays = 2;
    static constexpr int kShards = 16;
    static constexpr int kKeepEventsForever = 0;

    static int SchemaVersion();
    // True for "postgresql://…" and "postgres://…".
    static bool IsUrl(const std::string& db);
    // Connects, then brings the schema up to date. Throws StoreUnavailable when the database
    // cannot be reached, StoreError for anything else (a refused login, a newer schema, no
    // secrets key: a shared database takes its key from SLAPDUEL_SERVER_SECRETS_KEY).
    // `keepEventsDays` days of events are kept before today (kKeepEventsForever: all of them;
    // the admin tool opens the store so, leaving the partitions to the serving processes).
    PgStore(const std::string& url, int connections, int keepEventsDays = kKeepEventsForever);

    std::int64_t AddDeveloper(const std::string& name, const Digest& signatureSha256) override;
    std::vector<Developer> ListDevelopers() override;
    bool RemoveDeveloper(std::int64_t id) override;
    bool KnownSignature(const Digest& signatureSha256) override;

    void AddProject(const Project& p, const std::string& analyticsSecret) override;
    bool UpdateProject(const Project& p) override;
    std::optional<Project> FindProject(int id) override;
    std::vector<Project> ListProjects() override;
    bool RemoveProject(int id) override;
    std::optional<ProjectAccess> Access(int projectId) override;
    void SetPlatform(int projectId, const ProjectPlatform& platform) override;
    bool RemovePlatform(int projectId, int platform) override;
    std::vector<ProjectPlatform> Platforms(int projectId) override;

    void SetPlacements(int projectId, const std::vector<PlacementRow>& rows) override;
    std::vector<PlacementRow> Placements(int projectId) override;
    void SetMediationKey(int projectId, const MediationKey& key) override;
    bool RemoveMediationKey(int projectId, int platform) override;
    std::vector<MediationKey> MediationKeys(int projectId) override;

    std::int64_t AddPromoText(int projectId, const std::string& text) override;
    bool RemovePromoText(std::int64_t id) override;
    std::vector<PromoText> PromoTexts(int projectId) override;

    std::int64_t AddAdFile(const AdFile& file) override;
    bool NameEverUsed(int projectId, const std::string& name) override;
    bool RemoveAdFile(int projectId, const std::string& name) override;
    std::vector<AdFile> AdFiles(int projectId) override;
    std::optional<AdFile> FindAdFile(int projectId, const std::string& name) override;

    Catalogue CatalogueFor(int askingProject, int platform) override;
    std::vector<AdFileEntry> AdFileList(const std::vector<int>& projects, int platform) override;

    IngestResult IngestEvents(int projectId, const std::vector<Event>& events) override;
    void RecordConnect(int projectId, const Connect& c) override;
    std::int64_t CountEvents(int projectId) override;

    std::vector<DayCount> InstallsAndSessions(int projectId) override;
    std::vector<LevelFunnelRow> LevelFunnel(int projectId) override;
    std::vector<PromoStatRow> PromoStats(int projectId) override;

    // The day (days since 1970) an event of device time `time` is kept under, `today` being
    // the server's day and `pastDays` the most days back an event is kept under.
    static std::int64_t KeptDay(std::int64_t time, std::int64_t today, int pastDays = kPastDays);
    // Makes the day's event partition if it is not there yet (also for seeding).
    void EnsureDay(std::int64_t day);
    // The days of the event partitions in the database, oldest first.
    std::vector<std::int64_t> PartitionDays();
    // Drops the event partitions of the days before `today` less the days kept, whoever made
    // them; the number dropped (none while events are kept forever).
    int DropOldDays(std::int64_t today);

private:
    // The most days back an event is counted under: never a day the store drops.
    int PastDays() const;
    // DropOldDays once a server day, a failure said on the error output (the batch goes on).
    void DropOldDaysOnce(std::int64_t today);
    void Migrate();
    void SealOldSecrets();
    std::vector<ProjectPlatform> ReadPlatforms(pg::Connection& c, int projectId);

    std::string url_;
    std::optional<SecretBox> secrets_;
    pg::Pool pool_;
    std::mutex daysMutex_;
    std::set<std::int64_t> days_; // partitions known to exist
    int keepEventsDays_ = kKeepEventsForever;
    std::atomic<std::int64_t> sweptDay_{-1}; // the server day old partitions were last dropped on
};

} // namespace sdserver
