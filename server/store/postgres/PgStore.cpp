#include "server/store/postgres/PgStore.h"

#include "server/store/Analytics.h"
#include "server/store/ProjectRows.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <map>
#include <random>

namespace sdserver {

using pg::Param;
using pg::Transaction;

namespace {

// Numbered migrations, run in order at open; each runs in its own transaction. The tables and
// columns are those of the SQLite file; analytics add the day partitions and roll-ups.
const char* const kMigrations[] = {
    // 1: the studio's catalogue and the analytics collector.
    R"(
CREATE TABLE developers(
  id BIGSERIAL PRIMARY KEY,
  name TEXT NOT NULL,
  signature_sha256 BYTEA NOT NULL UNIQUE,
  created BIGINT NOT NULL);
CREATE TABLE projects(
  id INTEGER PRIMARY KEY CHECK (id > 0),
  developer_id BIGINT NOT NULL REFERENCES developers(id),
  name TEXT NOT NULL,
  brand INTEGER NOT NULL,
  category INTEGER NOT NULL,
  active INTEGER NOT NULL DEFAULT 1,
  test_ads INTEGER NOT NULL,
  show_ads INTEGER NOT NULL,
  show_cross_promo INTEGER NOT NULL,
  enable_log INTEGER NOT NULL,
  campaign_type INTEGER NOT NULL,
  campaign_override INTEGER NOT NULL,
  analytics_secret TEXT NOT NULL);
CREATE TABLE project_platforms(
  project_id INTEGER NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  platform INTEGER NOT NULL,
  store_link TEXT NOT NULL,
  PRIMARY KEY (project_id, platform));
CREATE TABLE placements(
  project_id INTEGER NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  placement INTEGER NOT NULL,
  type INTEGER NOT NULL,
  use INTEGER NOT NULL,
  PRIMARY KEY (project_id, position));
CREATE TABLE mediation_keys(
  project_id INTEGER NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  platform INTEGER NOT NULL,
  key TEXT NOT NULL,
  PRIMARY KEY (project_id, platform));
CREATE TABLE promo_texts(
  id BIGSERIAL PRIMARY KEY,
  project_id INTEGER NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  text TEXT NOT NULL);
CREATE INDEX promo_texts_project ON promo_texts(project_id);
CREATE TABLE ad_files(
  id BIGSERIAL PRIMARY KEY,
  project_id INTEGER NOT NULL,
  kind INTEGER NOT NULL,
  name TEXT NOT NULL,
  size BIGINT NOT NULL,
  removed INTEGER NOT NULL DEFAULT 0,
  created BIGINT NOT NULL,
  UNIQUE (project_id, name));
CREATE TABLE events(
  project_id INTEGER NOT NULL,
  event_id TEXT NOT NULL,
  install_id TEXT NOT NULL,
  time BIGINT NOT NULL,
  day DATE NOT NULL,
  type SMALLINT NOT NULL,
  status SMALLINT NOT NULL,
  level1 TEXT NOT NULL,
  level2 TEXT NOT NULL,
  design TEXT NOT NULL,
  PRIMARY KEY (project_id, day, event_id)) PARTITION BY RANGE (day);
CREATE TABLE connects(
  id BIGSERIAL PRIMARY KEY,
  project_id INTEGER NOT NULL,
  install_id TEXT NOT NULL,
  event INTEGER NOT NULL,
  platform INTEGER NOT NULL,
  version TEXT NOT NULL,
  time BIGINT NOT NULL,
  day DATE NOT NULL);
CREATE UNIQUE INDEX connects_one_install ON connects(project_id, install_id) WHERE event = 0;
CREATE INDEX connects_project_day ON connects(project_id, day);
CREATE TABLE event_days(
  project_id INTEGER NOT NULL, day DATE NOT NULL, shard SMALLINT NOT NULL,
  events BIGINT NOT NULL,
  PRIMARY KEY (project_id, day, shard));
CREATE TABLE level_days(
  project_id INTEGER NOT NULL, day DATE NOT NULL, level TEXT NOT NULL, shard SMALLINT NOT NULL,
  starts BIGINT NOT NULL, wins BIGINT NOT NULL, fails BIGINT NOT NULL,
  PRIMARY KEY (project_id, day, level, shard));
CREATE TABLE promo_days(
  project_id INTEGER NOT NULL, day DATE NOT NULL, design TEXT NOT NULL, shard SMALLINT NOT NULL,
  events BIGINT NOT NULL,
  PRIMARY KEY (project_id, day, design, shard));
CREATE TABLE connect_days(
  project_id INTEGER NOT NULL, day DATE NOT NULL, shard SMALLINT NOT NULL,
  installs BIGINT NOT NULL, sessions BIGINT NOT NULL,
  PRIMARY KEY (project_id, day, shard));
)",
};

// Held while migrating or adding a partition, so processes starting together do it once.
constexpr const char* kSchemaLock = "SELECT pg_advisory_xact_lock(7316402218)";

Project ReadProject(const pg::Result& r, int row) {
    return ProjectFromColumns([&](int col) { return r.Int(row, col); }, [&](int col) { return r.Text(row, col); });
}

Param Bytes(const Digest& d) { return Param::Bytes(d.data(), d.size()); }
Param Flag(bool b) { return Param(b ? 1 : 0); }
std::int64_t Now() { return static_cast<std::int64_t>(std::time(nullptr)); }
std::int64_t DayNumber(std::int64_t time) { return time / 86400 - (time % 86400 < 0 ? 1 : 0); } // rounded down
std::string DayText(std::int64_t day) { return DayOf(day * 86400); }

// events_YYYYMMDD
std::string PartitionName(std::int64_t day) {
    std::string name = "events_" + DayText(day);
    name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
    return name;
}

std::optional<std::int64_t> DayOfPartition(const std::string& name) {
    if (name.size() != 15 || name.rfind("events_", 0) != 0 ||
        !std::all_of(name.begin() + 7, name.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = std::atoi(name.substr(7, 4).c_str()) - 1900;
    tm.tm_mon = std::atoi(name.substr(11, 2).c_str()) - 1;
    tm.tm_mday = std::atoi(name.substr(13, 2).c_str());
    return DayNumber(static_cast<std::int64_t>(timegm(&tm)));
}

// The roll-up row this transaction adds to: spread so concurrent batches rarely share one.
int Shard() {
    thread_local std::minstd_rand rng{std::random_device{}()};
    return static_cast<int>(rng() % PgStore::kShards);
}

bool IsHouseAdEvent(const std::string& design) {
    // The same test as the SQLite store's LIKE 'TamselAds:%' (ASCII case folded).
    static const std::string prefix = "tamselads:";
    if (design.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(design[i])) != prefix[i]) return false;
    return true;
}

// Rows bound as one array a column, which the statement takes apart with unnest.
class Columns {
public:
    explicit Columns(std::size_t count) : values_(count) {}
    void Add(std::initializer_list<std::string> row) {
        auto column = values_.begin();
        for (const auto& value : row) (column++)->push_back(value);
    }
    bool Empty() const { return values_.front().empty(); }
    const std::vector<std::vector<std::string>>& Values() const { return values_; }

private:
    std::vector<std::vector<std::string>> values_;
};

// Adds a batch's counts to a day roll-up in one statement: $1 is the project, $2 the shard,
// then one array a column in the order of `rows`. No rows, no statement.
void AddToRollUp(pg::Connection& c, const char* sql, int projectId, int shard, const Columns& rows) {
    if (rows.Empty()) return;
    std::vector<Param> params{projectId, shard};
    for (const auto& column : rows.Values()) params.emplace_back(pg::ArrayLiteral(column));
    c.Run(sql, params);
}

template <typename T> std::vector<std::string> Texts(const std::vector<T>& v) {
    std::vector<std::string> out;
    out.reserve(v.size());
    for (const auto& x : v) {
        if constexpr (std::is_same_v<T, std::string>) out.push_back(x);
        else out.push_back(std::to_string(x));
    }
    return out;
}

} // namespace

int PgStore::SchemaVersion() { return static_cast<int>(std::size(kMigrations)); }

bool PgStore::IsUrl(const std::string& db) {
    return db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0;
}

std::int64_t PgStore::KeptDay(std::int64_t time, std::int64_t today, int pastDays) {
    return std::clamp(DayNumber(time), today - pastDays, today + kAheadDays);
}

int PgStore::PastDays() const {
    return keepEventsDays_ == kKeepEventsForever ? kPastDays : std::min(kPastDays, keepEventsDays_);
}

PgStore::PgStore(const std::string& url, int connections, int keepEventsDays)
    : url_(url), pool_(url, connections), keepEventsDays_(std::max(kKeepEventsForever, keepEventsDays)) {
    const char* key = std::getenv("SLAPDUEL_SERVER_SECRETS_KEY");
    if (!key || !*key)
        throw StoreError("a PostgreSQL database keeps its secrets under the key in SLAPDUEL_SERVER_SECRETS_KEY "
                         "(64 hex digits, the same for every server process); it is not set");
    std::string keyError;
    secrets_ = SecretBox::ForDatabase(url, keyError);
    if (!secrets_) throw StoreError(keyError);
    Migrate();
    SealOldSecrets();
    {
        const auto days = PartitionDays();
        std::lock_guard lock(daysMutex_);
        days_.insert(days.begin(), days.end());
    }
    const std::int64_t today = DayNumber(Now());
    DropOldDaysOnce(today);
    for (std::int64_t d = today; d <= today + 1; ++d)
        EnsureDay(d);
}

std::vector<std::int64_t> PgStore::PartitionDays() {
    auto c = pool_.Acquire();
    auto r = c->Run("SELECT c.relname FROM pg_inherits i JOIN pg_class c ON c.oid = i.inhrelid "
                    "WHERE i.inhparent = 'events'::regclass");
    std::vector<std::int64_t> days;
    for (int i = 0; i < r.Rows(); ++i)
        if (auto day = DayOfPartition(r.Text(i, 0))) days.push_back(*day);
    std::sort(days.begin(), days.end());
    return days;
}

int PgStore::DropOldDays(std::int64_t today) {
    if (keepEventsDays_ == kKeepEventsForever) return 0;
    const std::int64_t oldestKept = today - keepEventsDays_;
    // Listed afresh: the other serving processes make partitions of their own.
    std::lock_guard lock(daysMutex_);
    std::vector<std::int64_t> old;
    for (std::int64_t day : PartitionDays())
        if (day < oldestKept) old.push_back(day);
    for (auto it = days_.begin(); it != days_.end() && *it < oldestKept;) it = days_.erase(it);
    if (old.empty()) return 0;
    auto c = pool_.Acquire();
    Transaction t(*c);
    c->Exec(kSchemaLock);
    // DDL takes no parameters; the names are made of digits from a day number.
    for (std::int64_t day : old)
        c->Exec("DROP TABLE IF EXISTS " + PartitionName(day));
    t.Commit();
    return static_cast<int>(old.size());
}

void PgStore::DropOldDaysOnce(std::int64_t today) {
    if (keepEventsDays_ == kKeepEventsForever || sweptDay_.exchange(today) == today) return;
    try {
        if (const int dropped = DropOldDays(today); dropped > 0)
            std::cerr << "slapduel-server: dropped " << dropped << " day(s) of analytics events older than "
                      << keepEventsDays_ << " days (the daily figures stay)\n";
    } catch (const std::exception& e) {
        // Tried again on the next server day (or the next start); the events stay meanwhile.
        std::cerr << "slapduel-server: cannot drop old analytics events: " << e.what() << "\n";
    }
}

void PgStore::Migrate() {
    auto c = pool_.Acquire();
    Transaction t(*c);
    c->Exec(kSchemaLock);
    c->Exec("CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)");
    int version = 0;
    if (auto r = c->Run("SELECT version FROM schema_version"); r.Rows() > 0) version = static_cast<int>(r.Int(0, 0));
    if (version > SchemaVersion())
        throw StoreError("database " + pg::Redacted(url_) + " has schema version " + std::to_string(version) +
                         ", newer than this program's " + std::to_string(SchemaVersion()) +
                         "; open it with a newer slapduel-server");
    // All steps in the one locked transaction: a failed step leaves the schema as it was.
    for (int v = version; v < SchemaVersion(); ++v) {
        c->Exec(kMigrations[v]);
        c->Exec("DELETE FROM schema_version");
        c->Run("INSERT INTO schema_version(version) VALUES ($1)", {v + 1});
    }
    t.Commit();
}

void PgStore::SealOldSecrets() {
    auto c = pool_.Acquire();
    auto r = c->Run("SELECT id, analytics_secret FROM projects");
    for (int i = 0; i < r.Rows(); ++i)
        if (const std::string secret = r.Text(i, 1); !SecretBox::IsSealed(secret))
            c->Run("UPDATE projects SET analytics_secret = $2 WHERE id = $1 AND analytics_secret = $3",
                   {r.Int(i, 0), secrets_->Seal(secret), secret});
}

void PgStore::EnsureDay(std::int64_t day) {
    std::lock_guard lock(daysMutex_);
    if (days_.count(day)) return;
    const std::string from = DayText(day), to = DayText(day + 1);
    const std::string name = PartitionName(day);
    auto c = pool_.Acquire();
    Transaction t(*c);
    c->Exec(kSchemaLock);
    // DDL takes no parameters; the name and bounds are made of digits from a day number.
    c->Exec("CREATE TABLE IF NOT EXISTS " + name + " PARTITION OF events FOR VALUES FROM ('" + from + "') TO ('" + to +
            "')");
    t.Commit();
    days_.insert(day);
}

// ---- developers ----

std::int64_t PgStore::AddDeveloper(const std::string& name, const Digest& sig) {
    auto c = pool_.Acquire();
    auto r = c->Run("INSERT INTO developers(name, signature_sha256, created) VALUES ($1, $2, $3) RETURNING id",
                    {name, Bytes(sig), Now()});
    return r.Int(0, 0);
}

std::vector<Developer> PgStore::ListDevelopers() {
    auto c = pool_.Acquire();
    auto r = c->Run("SELECT id, name FROM developers ORDER BY id");
    std::vector<Developer> out;
    for (int i = 0; i < r.Rows(); ++i)
        out.push_back({r.Int(i, 0), r.Text(i, 1)});
    return out;
}

bool PgStore::RemoveDeveloper(std::int64_t id) {
    auto c = pool_.Acquire();
    Transaction t(*c);
    if (c->Run("SELECT 1 FROM projects WHERE developer_id = $1 LIMIT 1", {id}).Rows() > 0)
        throw StoreError("the developer still owns projects; remove them first");
    const bool removed = c->Run("DELETE FROM developers WHERE id = $1", {id}).Changes() > 0;
    t.Commit();
    return removed;
}

bool PgStore::KnownSignature(const Digest& sig) {
    auto c = pool_.Acquire();
    return c->Run("SELECT 1 FROM developers WHERE signature_sha256 = $1", {Bytes(sig)}).Rows() > 0;
}

// ---- projects ----

void PgStore::AddProject(const Project& p, const std::string& secret) {
    auto c = pool_.Acquire();
    c->Run("INSERT INTO projects(id, developer_id, name, brand, category, active, test_ads, show_ads, "
           "show_cross_promo, enable_log, campaign_type, campaign_override, analytics_secret) "
           "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13)",
           {p.Id, p.DeveloperId, p.Name, p.Brand, p.Category, Flag(p.Active), Flag(p.Switches.TestAds),
            Flag(p.Switches.ShowAds), Flag(p.Switches.ShowCrossPromo), Flag(p.Switches.EnableLog),
            p.Switches.CampaignType, p.Switches.CampaignOverride, secrets_->Seal(secret)});
}

bool PgStore::UpdateProject(const Project& p) {
    auto c = pool_.Acquire();
    return c->Run("UPDATE projects SET name = $2, brand = $3, category = $4, active = $5, test_ads = $6, show_ads = $7, "
                  "show_cross_promo = $8, enable_log = $9, campaign_type = $10, campaign_override = $11 WHERE id = $1",
                  {p.Id, p.Name, p.Brand, p.Category, Flag(p.Active), Flag(p.Switches.TestAds), Flag(p.Switches.ShowAds),
                   Flag(p.Switches.ShowCrossPromo), Flag(p.Switches.EnableLog), p.Switches.CampaignType,
                   p.Switches.CampaignOverride})
               .Changes() > 0;
}

std::optional<Project> PgStore::FindProject(int id) {
    auto c = pool_.Acquire();
    auto r = c->Run("SELECT " PROJECT_COLUMNS " FROM projects WHERE id = $1", {id});
    if (r.Rows() == 0) return std::nullopt;
    return ReadProject(r, 0);
}

std::vector<Project> PgStore::ListProjects() {
    auto c = pool_.Acquire();
    auto r = c->Run("SELECT " PROJECT_COLUMNS " FROM projects ORDER BY id");
    std::vector<Project> out;
    for (int i = 0; i < r.Rows(); ++i)
        out.push_back(ReadProject(r, i));
    return out;
}

bool PgStore::RemoveProject(int id) {
    auto c = pool_.Acquire();
    Transaction t(*c);
    // File names stay taken (a game's cache would otherwise keep an old file under a reused name).
    c->Run("UPDATE ad_files SET removed = 1 WHERE project_id = $1", {id});
    const bool removed = c->Run("DELETE FROM projects WHERE id = $1", {id}).Changes() > 0;
    t.Commit();
    return removed;
}

std::optional<ProjectAccess> PgStore::Access(int projectId) {
    auto c = pool_.Acquire();
    // One statement: the record, its developer's digest and its platforms in one snapshot.
    auto r = c->Run("SELECT " PROJECT_COLUMNS ", (SELECT signature_sha256 FROM developers d WHERE d.id = developer_id), "
                    "analytics_secret, pp.platform, pp.store_link FROM projects "
                    "LEFT JOIN project_platforms pp ON pp.project_id = projects.id "
                    "WHERE projects.id = $1 ORDER BY pp.platform",
                    {projectId});
    if (r.Rows() == 0) return std::nullopt;
    ProjectAccess a;
    a.Record = ReadProject(r, 0);
    a.SignatureSha256 = DigestOf(r.Bytes(0, 12));
    // A secret that does not open (another key, a tampered row) signs nothing: every batch of
    // that project is refused as unsigned until the key is put right.
    a.AnalyticsSecret = secrets_->Open(r.Text(0, 13)).value_or("");
    for (int i = 0; i < r.Rows(); ++i)
        if (!r.Null(i, 14)) a.Platforms.push_back({static_cast<int>(r.Int(i, 14)), r.Text(i, 15)});
    return a;
}

void PgStore::SetPlatform(int projectId, const ProjectPlatform& pp) {
    auto c = pool_.Acquire();
    c->Run("INSERT INTO project_platforms(project_id, platform, store_link) VALUES ($1, $2, $3) "
           "ON CONFLICT(project_id, platform) DO UPDATE SET store_link = excluded.store_link",
           {projectId, pp.Platform, pp.StoreLink});
}

bool PgStore::RemovePlatform(int projectId, int platform) {
    auto c = pool_.Acquire();
    return c->Run("DELETE FROM project_platforms WHERE project_id = $1 AND platform = $2", {projectId, platform})
               .Changes() > 0;
}

std::vector<ProjectPlatform> PgStore::Platforms(int projectId) {
    auto c = pool_.Acquire();
    return ReadPlatforms(*c, projectId);
}

std::vector<ProjectPlatform> PgStore::ReadPlatforms(pg::Connection& c, int projectId) {
    auto r = c.Run("SELECT platform, store_link FROM project_platforms WHERE project_id = $1 ORDER BY platform",
                   {projectId});
    std::vector<ProjectPlatform> out;
    for (int i = 0; i < r.Rows(); ++i)
        out.push_back({static_cast<int>(r.Int(i, 0)), r.Text(i, 1)});
    return out;
}

// ---- placements, keys, texts ----

void PgStore::SetPlacements(int projectId, const std::vector<PlacementRow>& rows) {
    auto c = pool_.Acquire();
    Transaction t(*c);
    c->Run("DELETE FROM placements WHERE project_id = $1", {projectId});
    int position = 0;
    for (const auto& row : rows)
        c->Run("INSERT INTO placements(project_id, position, placement, type, use) VALUES ($1, $2, $3, $4, $5)",
               {projectId, position++, row.Placement, row.Type, row.Use});
    t.Commit();
}

std::vector<PlacementRow> PgStore::Placements(int projectId) {
    auto c = pool_.Acquire();
    auto r = c->Run("SELECT placement, type, use FROM placements WHERE project_id = $1 ORDER BY position", {projectId});
    std::vector<PlacementRow> out;
    for (int i = 0; i < r.Rows(); ++i)
        out.push_back({static_cast<int>(r.Int(i, 0)), static_cast<int>(r.Int(i, 1)), static_cast<int>(r.Int(i, 2))});
    return out;
}

void PgStore::SetMediationKey(int projectId, const MediationKey& key) {
    auto c = pool_.Acquire();
    c->Run("INSERT INTO mediation_keys(project_id, platform, key) VALUES ($1, $2, $3) "
           "ON CONFLICT(project_id, platform) DO UPDATE SET key = excluded.key",
           {projectId, key.Platform, key.Key});
}

bool PgStore::RemoveMediationKey(int projectId, int platform) {
    auto c = pool_.Acquire();
    return c->Run("DELETE FROM mediation_keys WHERE project_id = $1 AND platform = $2", {projectId, platform}).Changes() >
           0;
}

std::vector<MediationKey> PgStore::MediationKeys(int projectId) {
    auto c = pool_.Acquire();
    auto r = c->Run("SELECT platform, key FROM mediation_keys WHERE project_id = $1 ORDER BY platform", {projectId});
    std::vector<MediationKey> out;
    for (int i = 0; i < r.Rows(); ++i)
        out.push_back({static_cast<int>(r.Int(i, 0)), r.Text(i, 1)});
    return out;
}

std::int64_t PgStore::AddPromoText(int projectId, const std::string& text) {
    auto c = pool_.Acquire();
    return c->Run("INSERT INTO promo_texts(project_id, text) VALUES ($1, $2) RETURNING id", {projectId, text}).Int(0, 0);
}

bool PgStore::RemovePromoText(std::int64_t id) {
    auto c = pool_.Acquire();
    return c->Run("DELETE FROM promo_texts WHERE id = $1", {id}).Changes() > 0;
}

std::vector<PromoText> PgStore::PromoTexts(int projectId) {
    auto c = pool_.Acquire();
    auto r = c->Run("SELECT id, project_id, text FROM promo_texts WHERE project_id = $1 ORDER BY id", {projectId});
    std::vector<PromoText> out;
    for (int i = 0; i < r.Rows(); ++i)
        out.push_back({r.Int(i, 0), static_cast<int>(r.Int(i, 1)), r.Text(i, 2)});
    return out;
}

// ---- ad files ----

std::int64_t PgStore::AddAdFile(const AdFile& f) {
    auto c = pool_.Acquire();
    return c->Run("INSERT INTO ad_files(project_id, kind, name, size, created) VALUES ($1, $2, $3, $4, $5) RETURNING id",
                  {f.Project, f.Kind, f.Name, f.Size, Now()})
        .Int(0, 0);
}

bool PgStore::NameEverUsed(int projectId, const std::string& name) {
    auto c = pool_.Acquire();
    return c->Run("SELECT 1 FROM ad_files WHERE project_id = $1 AND name = $2", {projectId, name}).Rows() > 0;
}

bool PgStore::RemoveAdFile(int projectId, const std::string& name) {
    auto c = pool_.Acquire();
    return c->Run("UPDATE ad_files SET removed = 1 WHERE project_id = $1 AND name = $2 AND removed = 0", {projectId, name})
               .Changes() > 0;
}

std::vector<AdFile> PgStore::AdFiles(int projectId) {
    auto c = pool_.Acquire();
    auto r = c->Run("SELECT id, project_id, kind, name, size, removed FROM ad_files WHERE project_id = $1 "
                    "ORDER BY kind, id",
                    {projectId});
    std::vector<AdFile> out;
    for (int i = 0; i < r.Rows(); ++i)
        out.push_back({r.Int(i, 0), static_cast<int>(r.Int(i, 1)), static_cast<int>(r.Int(i, 2)), r.Text(i, 3),
                       r.Int(i, 4), r.Int(i, 5) != 0});
    return out;
}

std::optional<AdFile> PgStore::FindAdFile(int projectId, const std::string& name) {
    auto c = pool_.Acquire();
    auto r = c->Run("SELECT id, project_id, kind, name, size FROM ad_files "
                    "WHERE project_id = $1 AND name = $2 AND removed = 0",
                    {projectId, name});
    if (r.Rows() == 0) return std::nullopt;
    return AdFile{r.Int(0, 0), static_cast<int>(r.Int(0, 1)), static_cast<int>(r.Int(0, 2)), r.Text(0, 3), r.Int(0, 4),
                  false};
}

// ---- what the game's house-ad requests read ----

Catalogue PgStore::CatalogueFor(int askingProject, int platform) {
    auto c = pool_.Acquire();
    // One statement, so the projects and their texts come from one snapshot.
    auto r = c->Run("WITH shown AS (SELECT p.id FROM projects p "
                    "JOIN project_platforms pp ON pp.project_id = p.id AND pp.platform = $2 AND pp.store_link <> '' "
                    "WHERE p.active = 1 AND p.id <> $1 "
                    "AND EXISTS (SELECT 1 FROM ad_files f WHERE f.project_id = p.id AND f.kind = 1 AND f.removed = 0) "
                    "AND EXISTS (SELECT 1 FROM ad_files f WHERE f.project_id = p.id AND f.kind = 2 AND f.removed = 0) "
                    "AND EXISTS (SELECT 1 FROM promo_texts t WHERE t.project_id = p.id)) "
                    "SELECT s.id, t.id, t.text FROM shown s JOIN promo_texts t ON t.project_id = s.id "
                    "ORDER BY s.id, t.id",
                    {askingProject, platform});
    Catalogue out;
    for (int i = 0; i < r.Rows(); ++i) {
        const int id = static_cast<int>(r.Int(i, 0));
        if (out.Projects.empty() || out.Projects.back() != id) out.Projects.push_back(id);
        out.Texts.push_back({r.Int(i, 1), id, r.Text(i, 2)});
    }
    return out;
}

std::vector<AdFileEntry> PgStore::AdFileList(const std::vector<int>& projects, int platform) {
    auto c = pool_.Acquire();
    std::vector<int> order;
    std::set<int> seen;
    for (int id : projects)
        if (seen.insert(id).second) order.push_back(id);
    // The asked order kept: each id's position in the list sorts its rows.
    auto r = c->Run("SELECT p.id, p.name, pp.store_link, f.kind, f.name "
                    "FROM unnest($1::int[]) WITH ORDINALITY AS asked(id, n) "
                    "JOIN projects p ON p.id = asked.id AND p.active = 1 "
                    "JOIN project_platforms pp ON pp.project_id = p.id AND pp.platform = $2 AND pp.store_link <> '' "
                    "JOIN ad_files f ON f.project_id = p.id AND f.removed = 0 "
                    "ORDER BY asked.n, f.kind, f.id",
                    {pg::ArrayLiteral(Texts(order)), platform});
    std::vector<AdFileEntry> out;
    for (int i = 0; i < r.Rows(); ++i) {
        const int id = static_cast<int>(r.Int(i, 0));
        out.push_back({r.Text(i, 1), id, static_cast<int>(r.Int(i, 3)), std::to_string(id) + "/" + r.Text(i, 4),
                       r.Text(i, 2)});
    }
    return out;
}

// ---- analytics ----

IngestResult PgStore::IngestEvents(int projectId, const std::vector<Event>& events) {
    IngestResult result;
    if (events.empty()) return result;
    const std::int64_t today = DayNumber(Now());
    DropOldDaysOnce(today); // before a connection is taken: it needs one of its own
    std::vector<std::string> ids, days, installs, times, types, statuses, level1, level2, designs;
    std::map<std::pair<std::string, std::string>, const Event*> byKey; // (id, day) → first event of the batch
    std::set<std::int64_t> seenDays;
    for (const auto& e : events) {
        const std::int64_t day = KeptDay(e.Time, today, PastDays());
        seenDays.insert(day);
        ids.push_back(e.Id);
        days.push_back(DayText(day));
        installs.push_back(e.InstallId);
        times.push_back(std::to_string(e.Time));
        types.push_back(std::to_string(static_cast<int>(e.Type)));
        statuses.push_back(std::to_string(e.Status));
        level1.push_back(e.Level1);
        level2.push_back(e.Level2);
        designs.push_back(e.Design);
        byKey.emplace(std::make_pair(e.Id, days.back()), &e);
    }
    for (auto d : seenDays)
        EnsureDay(d);

    auto c = pool_.Acquire();
    Transaction t(*c);
    auto stored = c->Run(
        "INSERT INTO events(project_id, event_id, day, install_id, time, type, status, level1, level2, design) "
        "SELECT $1::int, * FROM unnest($2::text[], $3::date[], $4::text[], $5::bigint[], $6::smallint[], $7::smallint[], "
        "$8::text[], $9::text[], $10::text[]) "
        "ON CONFLICT DO NOTHING RETURNING event_id, to_char(day, 'YYYY-MM-DD')",
        {projectId, pg::ArrayLiteral(ids), pg::ArrayLiteral(days), pg::ArrayLiteral(installs), pg::ArrayLiteral(times),
         pg::ArrayLiteral(types), pg::ArrayLiteral(statuses), pg::ArrayLiteral(level1), pg::ArrayLiteral(level2),
         pg::ArrayLiteral(designs)});
    result.Stored = stored.Rows();
    result.Duplicates = static_cast<int>(events.size()) - result.Stored;

    // What the stored events add to the day roll-ups, keys in order so that two batches
    // always lock shared rows in the same order (no deadlock).
    std::map<std::string, std::int64_t> perDay;
    std::map<std::pair<std::string, std::string>, std::array<std::int64_t, 3>> perLevel;
    std::map<std::pair<std::string, std::string>, std::int64_t> perPromo;
    for (int i = 0; i < stored.Rows(); ++i) {
        const std::string day = stored.Text(i, 1);
        auto it = byKey.find({stored.Text(i, 0), day});
        if (it == byKey.end()) continue;
        const Event& e = *it->second;
        ++perDay[day];
        // The level events carry the level alone; scene loads carry the scene name and the level.
        if (e.Type == EventType::Progression && e.Level2.empty())
            ++perLevel[{day, e.Level1}][e.Status == 0 ? 0 : e.Status == 1 ? 1 : 2];
        if (e.Type == EventType::Design && IsHouseAdEvent(e.Design)) ++perPromo[{day, e.Design}];
    }
    const int shard = Shard();
    Columns dayRows(2), levelRows(5), promoRows(3);
    for (const auto& [day, count] : perDay) dayRows.Add({day, std::to_string(count)});
    for (const auto& [key, counts] : perLevel)
        levelRows.Add({key.first, key.second, std::to_string(counts[0]), std::to_string(counts[1]),
                       std::to_string(counts[2])});
    for (const auto& [key, count] : perPromo) promoRows.Add({key.first, key.second, std::to_string(count)});
    AddToRollUp(*c,
                "INSERT INTO event_days(project_id, day, shard, events) "
                "SELECT $1::int, unnest($3::date[]), $2::smallint, unnest($4::bigint[]) "
                "ON CONFLICT (project_id, day, shard) DO UPDATE SET events = event_days.events + excluded.events",
                projectId, shard, dayRows);
    AddToRollUp(*c,
                "INSERT INTO level_days(project_id, day, level, shard, starts, wins, fails) "
                "SELECT $1::int, unnest($3::date[]), unnest($4::text[]), $2::smallint, unnest($5::bigint[]), "
                "unnest($6::bigint[]), unnest($7::bigint[]) "
                "ON CONFLICT (project_id, day, level, shard) DO UPDATE SET starts = level_days.starts + excluded.starts, "
                "wins = level_days.wins + excluded.wins, fails = level_days.fails + excluded.fails",
                projectId, shard, levelRows);
    AddToRollUp(*c,
                "INSERT INTO promo_days(project_id, day, design, shard, events) "
                "SELECT $1::int, unnest($3::date[]), unnest($4::text[]), $2::smallint, unnest($5::bigint[]) "
                "ON CONFLICT (project_id, day, design, shard) DO UPDATE SET events = promo_days.events + excluded.events",
                projectId, shard, promoRows);
    t.Commit(); // synchronous_commit is on: the answer waits for the WAL on disk
    return result;
}

void PgStore::RecordConnect(int projectId, const Connect& conn) {
    const std::string day = DayText(KeptDay(conn.Time, DayNumber(Now())));
    auto c = pool_.Acquire();
    Transaction t(*c);
    auto r = c->Run("INSERT INTO connects(project_id, install_id, event, platform, version, time, day) "
                    "VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT DO NOTHING RETURNING id",
                    {projectId, conn.InstallId, conn.Event, conn.Platform, conn.Version, conn.Time, day});
    if (r.Rows() > 0)
        c->Run("INSERT INTO connect_days(project_id, day, shard, installs, sessions) VALUES ($1, $2, $3, $4, $5) "
               "ON CONFLICT (project_id, day, shard) DO UPDATE SET installs = connect_days.installs + excluded.installs, "
               "sessions = connect_days.sessions + excluded.sessions",
               {projectId, day, Shard(), conn.Event == 0 ? 1 : 0, conn.Event == 0 ? 0 : 1});
    t.Commit();
}

std::int64_t PgStore::CountEvents(int projectId) {
    auto c = pool_.Acquire();
    return c->Run("SELECT coalesce(sum(events), 0) FROM event_days WHERE project_id = $1", {projectId}).Int(0, 0);
}

std::vector<DayCount> PgStore::InstallsAndSessions(int projectId) {
    auto c = pool_.Acquire();
    auto r = c->Run("SELECT to_char(day, 'YYYY-MM-DD'), sum(installs), sum(sessions) FROM connect_days "
                    "WHERE project_id = $1 GROUP BY day ORDER BY day",
                    {projectId});
    std::vector<DayCount> out;
    for (int i = 0; i < r.Rows(); ++i)
        out.push_back({r.Text(i, 0), r.Int(i, 1), r.Int(i, 2)});
    return out;
}

std::vector<LevelFunnelRow> PgStore::LevelFunnel(int projectId) {
    auto c = pool_.Acquire();
    auto r = c->Run("SELECT level, sum(starts), sum(wins), sum(fails) FROM level_days WHERE project_id = $1 "
                    "GROUP BY level",
                    {projectId});
    std::map<std::string, LevelFunnelRow> rows;
    for (int i = 0; i < r.Rows(); ++i) {
        const std::string level = r.Text(i, 0);
        CountLevel(rows, level, 0, r.Int(i, 1));
        CountLevel(rows, level, 1, r.Int(i, 2));
        CountLevel(rows, level, 2, r.Int(i, 3));
    }
    return FunnelInOrder(rows);
}

std::vector<PromoStatRow> PgStore::PromoStats(int projectId) {
    auto c = pool_.Acquire();
    auto r = c->Run("SELECT design, sum(events) FROM promo_days WHERE project_id = $1 GROUP BY design", {projectId});
    std::map<std::pair<std::string, std::string>, PromoStatRow> rows;
    for (int i = 0; i < r.Rows(); ++i)
        CountPromo(rows, r.Text(i, 0), r.Int(i, 1));
    return PromoRows(rows);
}

} // namespace sdserver
