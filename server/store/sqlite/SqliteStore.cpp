/*
 * Keeps the studio's catalogue and the analytics rows in one SQLite file. Once the store is open,
 * writes share writer_ under writeMutex_, while reads use a separate connection for each thread,
 * so under WAL they can run beside a write. Methods whose statements must agree with each other
 * wrap them in a transaction. Event batches take a longer path: callers queue them, and one of the
 * calling threads commits whole groups on behalf of the others.
 */
#include "server/store/sqlite/SqliteStore.h"

#include "server/store/Analytics.h"
#include "server/store/ProjectRows.h"

#include <algorithm>
#include <ctime>
#include <map>
#include <set>

namespace sdserver {

using sqlite::ReadTransaction;
using sqlite::Statement;
using sqlite::Transaction;

namespace {

// Numbered migrations, run in order at open; each runs in its own transaction.
const char* const kMigrations[] = {
    // 1: the studio's catalogue and the analytics collector.
    R"(
CREATE TABLE developers(
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  signature_sha256 BLOB NOT NULL UNIQUE,
  created INTEGER NOT NULL);
CREATE TABLE projects(
  id INTEGER PRIMARY KEY CHECK (id > 0),
  developer_id INTEGER NOT NULL REFERENCES developers(id),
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
  PRIMARY KEY (project_id, platform)) WITHOUT ROWID;
CREATE TABLE placements(
  project_id INTEGER NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  placement INTEGER NOT NULL,
  type INTEGER NOT NULL,
  use INTEGER NOT NULL,
  PRIMARY KEY (project_id, position)) WITHOUT ROWID;
CREATE TABLE mediation_keys(
  project_id INTEGER NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  platform INTEGER NOT NULL,
  key TEXT NOT NULL,
  PRIMARY KEY (project_id, platform)) WITHOUT ROWID;
CREATE TABLE promo_texts(
  id INTEGER PRIMARY KEY,
  project_id INTEGER NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  text TEXT NOT NULL);
CREATE INDEX promo_texts_project ON promo_texts(project_id);
CREATE TABLE ad_files(
  id INTEGER PRIMARY KEY,
  project_id INTEGER NOT NULL,
  kind INTEGER NOT NULL,
  name TEXT NOT NULL,
  size INTEGER NOT NULL,
  removed INTEGER NOT NULL DEFAULT 0,
  created INTEGER NOT NULL,
  UNIQUE (project_id, name));
CREATE TABLE events(
  project_id INTEGER NOT NULL,
  event_id TEXT NOT NULL,
  install_id TEXT NOT NULL,
  time INTEGER NOT NULL,
  day TEXT NOT NULL,
  type INTEGER NOT NULL,
  status INTEGER NOT NULL,
  level1 TEXT NOT NULL,
  level2 TEXT NOT NULL,
  design TEXT NOT NULL,
  PRIMARY KEY (project_id, event_id)) WITHOUT ROWID;
CREATE TABLE connects(
  id INTEGER PRIMARY KEY,
  project_id INTEGER NOT NULL,
  install_id TEXT NOT NULL,
  event INTEGER NOT NULL,
  platform INTEGER NOT NULL,
  version TEXT NOT NULL,
  time INTEGER NOT NULL,
  day TEXT NOT NULL);
CREATE UNIQUE INDEX connects_one_install ON connects(project_id, install_id) WHERE event = 0;
CREATE INDEX connects_project_day ON connects(project_id, day);
)",
};

// Reads the row s stands on, so call it after a Step that returned true. The SELECT must begin
// with PROJECT_COLUMNS, because columns are fetched by position from 0.
Project ReadProject(const Statement& s) {
    return ProjectFromColumns([&](int col) { return s.Int(col); }, [&](int col) { return s.Text(col); });
}

} // namespace

// The version is the number of migrations, so appending an entry raises it by one. Entries already
// applied to a database are not run again, so a schema change needs a new entry at the end.
int SqliteStore::SchemaVersion() { return static_cast<int>(std::size(kMigrations)); }

// The order matters: the secrets key must be there before anything is sealed, the writer creates
// the file that readers later open without the create flag, and the tables must exist before
// SealOldSecrets reads projects. No lock is taken, as no other thread has the store yet.
SqliteStore::SqliteStore(const std::string& path) : path_(path) {
    std::string keyError;
    secrets_ = SecretBox::ForDatabase(path, keyError);
    if (!secrets_) throw StoreError(keyError);
    writer_ = std::make_unique<sqlite::Connection>(path, true);
    {
        Statement s(*writer_, "PRAGMA journal_mode=WAL");
        if (!s.Step() || s.Text(0) != "wal") throw StoreError("database " + path + " cannot use WAL mode");
    }
    Migrate();
    SealOldSecrets();
}

// Seals the analytics secrets still stored as plain text. Sealed ones are skipped, so running it
// at each open changes nothing after the first time.
void SqliteStore::SealOldSecrets() {
    std::vector<std::pair<std::int64_t, std::string>> open;
    {
        // The rows are collected before any is changed, so the table is not updated under an open
        // cursor on it.
        Statement s(*writer_, "SELECT id, analytics_secret FROM projects");
        while (s.Step())
            if (std::string secret = s.Text(1); !SecretBox::IsSealed(secret)) open.emplace_back(s.Int(0), secret);
    }
    // With nothing to seal, the open does not have to wait for the file's write lock here.
    if (open.empty()) return;
    Transaction t(*writer_);
    for (const auto& [id, secret] : open)
        Statement(*writer_, "UPDATE projects SET analytics_secret = ?2 WHERE id = ?1")
            .Bind(1, id)
            .Bind(2, secrets_->Seal(secret))
            .Run();
    t.Commit();
}

// Closes the reader connections. Reader hands out plain references to them, so no thread may still
// be inside a read when the store is destroyed.
SqliteStore::~SqliteStore() {
    std::lock_guard lock(readersMutex_);
    readers_.clear();
}

// Brings the schema from the stored version up to SchemaVersion. A new database has no version row
// and counts as 0, so it runs the whole list.
void SqliteStore::Migrate() {
    writer_->Exec("CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)");
    int version = 0;
    {
        Statement s(*writer_, "SELECT version FROM schema_version");
        if (s.Step()) version = static_cast<int>(s.Int(0));
    }
    // A newer schema may hold tables or columns these statements do not know, so the store refuses
    // to open it.
    if (version > SchemaVersion())
        throw StoreError("database " + path_ + " has schema version " + std::to_string(version) +
                         ", newer than this program's " + std::to_string(SchemaVersion()) +
                         "; open it with a newer slapduel-server");
    // The stored version is also the index of the next migration: at version 0, kMigrations[0]
    // runs and 1 is written.
    for (int v = version; v < SchemaVersion(); ++v) {
        // The schema change and its version number commit together. If a step fails, both roll
        // back and the next open starts again from the same migration.
        Transaction t(*writer_);
        writer_->Exec(kMigrations[v]);
        writer_->Exec("DELETE FROM schema_version");
        Statement(*writer_, "INSERT INTO schema_version(version) VALUES (?1)").Bind(1, v + 1).Run();
        t.Commit();
    }
}

// Gives each thread its own connection, opened on first use and kept until the store is destroyed.
// Connections are opened with SQLITE_OPEN_NOMUTEX, so two threads must not use one at the same
// time.
sqlite::Connection& SqliteStore::Reader() {
    // The lock covers only the map. The returned reference stays good after it is released,
    // because the map holds a pointer and another thread's insertion does not move the connection.
    std::lock_guard lock(readersMutex_);
    auto& c = readers_[std::this_thread::get_id()];
    if (!c) c = std::make_unique<sqlite::Connection>(path_, false);
    return *c;
}

// ---- developers ----

std::int64_t SqliteStore::AddDeveloper(const std::string& name, const Digest& sig) {
    // Held up to the return, because the last row id belongs to the connection: another insert on
    // writer_ in between would change the id handed back. A signature that is already stored
    // breaks the UNIQUE rule and throws.
    std::lock_guard lock(writeMutex_);
    Statement s(*writer_, "INSERT INTO developers(name, signature_sha256, created) VALUES (?1, ?2, ?3)");
    s.Bind(1, name).BindBlob(2, sig.data(), sig.size()).Bind(3, static_cast<std::int64_t>(std::time(nullptr))).Run();
    return sqlite3_last_insert_rowid(writer_->Raw());
}

std::vector<Developer> SqliteStore::ListDevelopers() {
    std::vector<Developer> out;
    Statement s(Reader(), "SELECT id, name FROM developers ORDER BY id");
    while (s.Step())
        out.push_back({s.Int(0), s.Text(1)});
    return out;
}

// Returns false when there is no such developer, and throws while projects still refer to it.
bool SqliteStore::RemoveDeveloper(std::int64_t id) {
    std::lock_guard lock(writeMutex_);
    {
        // The foreign key would refuse the delete as well; counting first gives a message that
        // says what to do. count(*) yields a row even when nothing matches, so the result of Step
        // needs no check.
        Statement c(*writer_, "SELECT count(*) FROM projects WHERE developer_id = ?1");
        c.Bind(1, id).Step();
        if (c.Int(0) > 0) throw StoreError("the developer still owns projects; remove them first");
    }
    Statement s(*writer_, "DELETE FROM developers WHERE id = ?1");
    s.Bind(1, id).Run();
    return s.Changes() > 0;
}

bool SqliteStore::KnownSignature(const Digest& sig) {
    Statement s(Reader(), "SELECT 1 FROM developers WHERE signature_sha256 = ?1");
    s.BindBlob(1, sig.data(), sig.size());
    return s.Step();
}

// ---- projects ----

void SqliteStore::AddProject(const Project& p, const std::string& secret) {
    std::lock_guard lock(writeMutex_);
    // The table's own rules do the checking: an id already in use, an id of 0 or less, or an
    // unknown developer makes Run throw.
    Statement s(*writer_,
                "INSERT INTO projects(id, developer_id, name, brand, category, active, test_ads, show_ads, "
                "show_cross_promo, enable_log, campaign_type, campaign_override, analytics_secret) "
                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)");
    s.Bind(1, p.Id).Bind(2, p.DeveloperId).Bind(3, p.Name).Bind(4, p.Brand).Bind(5, p.Category);
    s.Bind(6, p.Active ? 1 : 0).Bind(7, p.Switches.TestAds ? 1 : 0).Bind(8, p.Switches.ShowAds ? 1 : 0);
    s.Bind(9, p.Switches.ShowCrossPromo ? 1 : 0).Bind(10, p.Switches.EnableLog ? 1 : 0);
    // The secret is sealed before it reaches the file; Access is where it is opened again.
    s.Bind(11, p.Switches.CampaignType).Bind(12, p.Switches.CampaignOverride).Bind(13, secrets_->Seal(secret));
    s.Run();
}

// Changes everything except the owner and the analytics secret, which stay as AddProject set them.
bool SqliteStore::UpdateProject(const Project& p) {
    std::lock_guard lock(writeMutex_);
    Statement s(*writer_,
                "UPDATE projects SET name = ?2, brand = ?3, category = ?4, active = ?5, test_ads = ?6, show_ads = ?7, "
                "show_cross_promo = ?8, enable_log = ?9, campaign_type = ?10, campaign_override = ?11 WHERE id = ?1");
    s.Bind(1, p.Id).Bind(2, p.Name).Bind(3, p.Brand).Bind(4, p.Category).Bind(5, p.Active ? 1 : 0);
    s.Bind(6, p.Switches.TestAds ? 1 : 0).Bind(7, p.Switches.ShowAds ? 1 : 0);
    s.Bind(8, p.Switches.ShowCrossPromo ? 1 : 0).Bind(9, p.Switches.EnableLog ? 1 : 0);
    s.Bind(10, p.Switches.CampaignType).Bind(11, p.Switches.CampaignOverride);
    s.Run();
    // SQLite counts matched rows even when the new values equal the old ones, so false means the
    // id does not exist.
    return s.Changes() > 0;
}

std::optional<Project> SqliteStore::FindProject(int id) {
    Statement s(Reader(), "SELECT " PROJECT_COLUMNS " FROM projects WHERE id = ?1");
    s.Bind(1, id);
    if (!s.Step()) return std::nullopt;
    return ReadProject(s);
}

std::vector<Project> SqliteStore::ListProjects() {
    std::vector<Project> out;
    Statement s(Reader(), "SELECT " PROJECT_COLUMNS " FROM projects ORDER BY id");
    while (s.Step())
        out.push_back(ReadProject(s));
    return out;
}

// Deleting the project row cascades to its platforms, placements, mediation keys and promo texts.
// The ad_files, events and connects tables have no foreign key to projects, so their rows remain.
bool SqliteStore::RemoveProject(int id) {
    std::lock_guard lock(writeMutex_);
    Transaction t(*writer_);
    // File names stay taken (a game's cache would otherwise keep an old file under a reused name).
    Statement(*writer_, "UPDATE ad_files SET removed = 1 WHERE project_id = ?1").Bind(1, id).Run();
    Statement s(*writer_, "DELETE FROM projects WHERE id = ?1");
    s.Bind(1, id).Run();
    bool removed = s.Changes() > 0;
    t.Commit();
    return removed;
}

std::optional<ProjectAccess> SqliteStore::Access(int projectId) {
    auto& c = Reader();
    // Keeps the project row and the platform list on one snapshot, so a change committed between
    // the two reads cannot mix old and new. It is declared before the statement so that the
    // statement is reset first.
    ReadTransaction snapshot(c);
    Statement s(c, "SELECT " PROJECT_COLUMNS ", (SELECT signature_sha256 FROM developers d WHERE d.id = developer_id), "
                   "analytics_secret FROM projects WHERE id = ?1");
    s.Bind(1, projectId);
    if (!s.Step()) return std::nullopt;
    ProjectAccess a;
    a.Record = ReadProject(s);
    // PROJECT_COLUMNS fills columns 0 to 11, which puts the signature at 12 and the secret at 13.
    // Adding a column to that list shifts both numbers.
    a.SignatureSha256 = DigestOf(s.Blob(12));
    // A secret that does not open (another key, a tampered row) signs nothing: every batch of
    // that project is refused as unsigned until the key is put right.
    a.AnalyticsSecret = secrets_->Open(s.Text(13)).value_or("");
    a.Platforms = ReadPlatforms(c, projectId);
    return a;
}

void SqliteStore::SetPlatform(int projectId, const ProjectPlatform& pp) {
    std::lock_guard lock(writeMutex_);
    // An upsert: the first call for a project and platform inserts the row, later ones replace
    // only the link. An empty link can be stored, but it keeps the project out of CatalogueFor and
    // AdFileList on that platform.
    Statement(*writer_, "INSERT INTO project_platforms(project_id, platform, store_link) VALUES (?1, ?2, ?3) "
                        "ON CONFLICT(project_id, platform) DO UPDATE SET store_link = excluded.store_link")
        .Bind(1, projectId)
        .Bind(2, pp.Platform)
        .Bind(3, pp.StoreLink)
        .Run();
}

bool SqliteStore::RemovePlatform(int projectId, int platform) {
    std::lock_guard lock(writeMutex_);
    Statement s(*writer_, "DELETE FROM project_platforms WHERE project_id = ?1 AND platform = ?2");
    s.Bind(1, projectId).Bind(2, platform).Run();
    return s.Changes() > 0;
}

std::vector<ProjectPlatform> SqliteStore::Platforms(int projectId) { return ReadPlatforms(Reader(), projectId); }

// Takes the connection from the caller so that Access can run it inside its own snapshot;
// Platforms passes the thread's reader.
std::vector<ProjectPlatform> SqliteStore::ReadPlatforms(sqlite::Connection& c, int projectId) {
    std::vector<ProjectPlatform> out;
    Statement s(c, "SELECT platform, store_link FROM project_platforms WHERE project_id = ?1 ORDER BY platform");
    s.Bind(1, projectId);
    while (s.Step())
        out.push_back({static_cast<int>(s.Int(0)), s.Text(1)});
    return out;
}

// ---- placements, keys, texts ----

void SqliteStore::SetPlacements(int projectId, const std::vector<PlacementRow>& rows) {
    std::lock_guard lock(writeMutex_);
    // Replaces the whole list in one step: readers see the old list or the new one, never the gap
    // after the delete. An empty rows vector clears the list.
    Transaction t(*writer_);
    Statement(*writer_, "DELETE FROM placements WHERE project_id = ?1").Bind(1, projectId).Run();
    // The position is part of the primary key and keeps the caller's order: three rows get 0, 1
    // and 2. The same placement may therefore appear more than once.
    int position = 0;
    for (const auto& r : rows)
        Statement(*writer_,
                  "INSERT INTO placements(project_id, position, placement, type, use) VALUES (?1, ?2, ?3, ?4, ?5)")
            .Bind(1, projectId)
            .Bind(2, position++)
            .Bind(3, r.Placement)
            .Bind(4, r.Type)
            .Bind(5, r.Use)
            .Run();
    t.Commit();
}

std::vector<PlacementRow> SqliteStore::Placements(int projectId) {
    std::vector<PlacementRow> out;
    Statement s(Reader(), "SELECT placement, type, use FROM placements WHERE project_id = ?1 ORDER BY position");
    s.Bind(1, projectId);
    while (s.Step())
        out.push_back({static_cast<int>(s.Int(0)), static_cast<int>(s.Int(1)), static_cast<int>(s.Int(2))});
    return out;
}

void SqliteStore::SetMediationKey(int projectId, const MediationKey& key) {
    std::lock_guard lock(writeMutex_);
    // One key is kept per project and platform; setting it again overwrites the earlier one. A
    // project that does not exist is refused by the foreign key.
    Statement(*writer_, "INSERT INTO mediation_keys(project_id, platform, key) VALUES (?1, ?2, ?3) "
                        "ON CONFLICT(project_id, platform) DO UPDATE SET key = excluded.key")
        .Bind(1, projectId)
        .Bind(2, key.Platform)
        .Bind(3, key.Key)
        .Run();
}

bool SqliteStore::RemoveMediationKey(int projectId, int platform) {
    std::lock_guard lock(writeMutex_);
    Statement s(*writer_, "DELETE FROM mediation_keys WHERE project_id = ?1 AND platform = ?2");
    s.Bind(1, projectId).Bind(2, platform).Run();
    return s.Changes() > 0;
}

std::vector<MediationKey> SqliteStore::MediationKeys(int projectId) {
    std::vector<MediationKey> out;
    Statement s(Reader(), "SELECT platform, key FROM mediation_keys WHERE project_id = ?1 ORDER BY platform");
    s.Bind(1, projectId);
    while (s.Step())
        out.push_back({static_cast<int>(s.Int(0)), s.Text(1)});
    return out;
}

std::int64_t SqliteStore::AddPromoText(int projectId, const std::string& text) {
    std::lock_guard lock(writeMutex_);
    // Texts have no uniqueness rule, so adding the same text twice makes two rows with their own
    // ids.
    Statement(*writer_, "INSERT INTO promo_texts(project_id, text) VALUES (?1, ?2)").Bind(1, projectId).Bind(2, text).Run();
    return sqlite3_last_insert_rowid(writer_->Raw());
}

// Takes the text's own id, with no project check. Removing a project's last text also drops the
// project from CatalogueFor.
bool SqliteStore::RemovePromoText(std::int64_t id) {
    std::lock_guard lock(writeMutex_);
    Statement s(*writer_, "DELETE FROM promo_texts WHERE id = ?1");
    s.Bind(1, id).Run();
    return s.Changes() > 0;
}

std::vector<PromoText> SqliteStore::PromoTexts(int projectId) {
    std::vector<PromoText> out;
    Statement s(Reader(), "SELECT id, project_id, text FROM promo_texts WHERE project_id = ?1 ORDER BY id");
    s.Bind(1, projectId);
    while (s.Step())
        out.push_back({s.Int(0), static_cast<int>(s.Int(1)), s.Text(2)});
    return out;
}

// ---- ad files ----

std::int64_t SqliteStore::AddAdFile(const AdFile& f) {
    std::lock_guard lock(writeMutex_);
    // The uniqueness of project and name covers removed rows too, so a name that was taken down is
    // refused here as well; NameEverUsed lets a caller find out beforehand.
    Statement(*writer_, "INSERT INTO ad_files(project_id, kind, name, size, created) VALUES (?1, ?2, ?3, ?4, ?5)")
        .Bind(1, f.Project)
        .Bind(2, f.Kind)
        .Bind(3, f.Name)
        .Bind(4, f.Size)
        .Bind(5, static_cast<std::int64_t>(std::time(nullptr)))
        .Run();
    return sqlite3_last_insert_rowid(writer_->Raw());
}

// Does not filter on removed, so a name counts as used after its file is gone.
bool SqliteStore::NameEverUsed(int projectId, const std::string& name) {
    Statement s(Reader(), "SELECT 1 FROM ad_files WHERE project_id = ?1 AND name = ?2");
    s.Bind(1, projectId).Bind(2, name);
    return s.Step();
}

// Only marks the row, which keeps the name reserved. The removed = 0 condition makes a second
// removal of the same file return false.
bool SqliteStore::RemoveAdFile(int projectId, const std::string& name) {
    std::lock_guard lock(writeMutex_);
    Statement s(*writer_, "UPDATE ad_files SET removed = 1 WHERE project_id = ?1 AND name = ?2 AND removed = 0");
    s.Bind(1, projectId).Bind(2, name).Run();
    return s.Changes() > 0;
}

// Lists removed files too, with their flag set; FindAdFile sees only those still present.
std::vector<AdFile> SqliteStore::AdFiles(int projectId) {
    std::vector<AdFile> out;
    Statement s(Reader(), "SELECT id, project_id, kind, name, size, removed FROM ad_files WHERE project_id = ?1 "
                          "ORDER BY kind, id");
    s.Bind(1, projectId);
    while (s.Step())
        out.push_back({s.Int(0), static_cast<int>(s.Int(1)), static_cast<int>(s.Int(2)), s.Text(3), s.Int(4),
                       s.Int(5) != 0});
    return out;
}

std::optional<AdFile> SqliteStore::FindAdFile(int projectId, const std::string& name) {
    Statement s(Reader(), "SELECT id, project_id, kind, name, size FROM ad_files "
                          "WHERE project_id = ?1 AND name = ?2 AND removed = 0");
    s.Bind(1, projectId).Bind(2, name);
    if (!s.Step()) return std::nullopt;
    return AdFile{s.Int(0), static_cast<int>(s.Int(1)), static_cast<int>(s.Int(2)), s.Text(3), s.Int(4), false};
}

// ---- what the game's house-ad requests read ----

Catalogue SqliteStore::CatalogueFor(int askingProject, int platform) {
    auto& c = Reader();
    // The project list and the texts come from one snapshot, so a project that qualified by having
    // a text still has it when the texts are read below.
    ReadTransaction snapshot(c);
    Catalogue out;
    // A project qualifies when it is active, is not the one asking, has a non-empty link for the
    // platform, and has at least one present file of kind 1, one of kind 2 and one promo text. A
    // single missing piece leaves it out.
    Statement s(c, "SELECT p.id FROM projects p "
                   "JOIN project_platforms pp ON pp.project_id = p.id AND pp.platform = ?2 AND pp.store_link <> '' "
                   "WHERE p.active = 1 AND p.id <> ?1 "
                   "AND EXISTS (SELECT 1 FROM ad_files f WHERE f.project_id = p.id AND f.kind = 1 AND f.removed = 0) "
                   "AND EXISTS (SELECT 1 FROM ad_files f WHERE f.project_id = p.id AND f.kind = 2 AND f.removed = 0) "
                   "AND EXISTS (SELECT 1 FROM promo_texts t WHERE t.project_id = p.id) "
                   "ORDER BY p.id");
    s.Bind(1, askingProject).Bind(2, platform);
    while (s.Step())
        out.Projects.push_back(static_cast<int>(s.Int(0)));
    // Texts are read only for the projects chosen above, so they come grouped in the same order as
    // out.Projects.
    for (int id : out.Projects) {
        Statement t(c, "SELECT id, project_id, text FROM promo_texts WHERE project_id = ?1 ORDER BY id");
        t.Bind(1, id);
        while (t.Step())
            out.Texts.push_back({t.Int(0), static_cast<int>(t.Int(1)), t.Text(2)});
    }
    return out;
}

// Returns the present files of the given projects in the order the caller listed them. Unlike
// CatalogueFor it does not ask for both kinds or for a text, but an inactive project or one
// without a link on the platform still adds nothing.
std::vector<AdFileEntry> SqliteStore::AdFileList(const std::vector<int>& projects, int platform) {
    auto& c = Reader();
    ReadTransaction snapshot(c);
    std::vector<AdFileEntry> out;
    std::set<int> seen;
    for (int id : projects) {
        // insert reports false for an id already met, so a repeated project is listed once: 5, 3,
        // 5 gives the files of 5, then those of 3.
        if (!seen.insert(id).second) continue;
        Statement f(c, "SELECT p.name, pp.store_link, f.kind, f.name FROM projects p "
                       "JOIN project_platforms pp ON pp.project_id = p.id AND pp.platform = ?2 AND pp.store_link <> '' "
                       "JOIN ad_files f ON f.project_id = p.id AND f.removed = 0 "
                       "WHERE p.id = ?1 AND p.active = 1 ORDER BY f.kind, f.id");
        f.Bind(1, id).Bind(2, platform);
        // File names are unique only within a project, so the id goes in front: a.png of project 7
        // becomes 7/a.png.
        while (f.Step())
            out.push_back({f.Text(0), id, static_cast<int>(f.Int(2)), std::to_string(id) + "/" + f.Text(3), f.Text(1)});
    }
    return out;
}

// ---- analytics ----

IngestResult SqliteStore::IngestEvents(int projectId, const std::vector<Event>& events) {
    // Lives on this thread's stack while the queue holds a pointer to it. The loop below does not
    // end before Done is set, which keeps that pointer valid for whichever thread commits it.
    PendingBatch mine;
    mine.Project = projectId;
    mine.Events = &events;
    std::unique_lock lock(queueMutex_);
    queue_.push_back(&mine);
    // Whoever finds no commit running leads: it commits everything queued so far in one
    // transaction, then the next group, until the queue is empty.
    while (!mine.Done) {
        if (!leaderActive_) {
            leaderActive_ = true;
            // Say A arrives alone and commits its batch while B and C queue up and wait. A then
            // takes B and C as one group, so three batches cost two commits, and A returns after
            // the queue is empty.
            while (!queue_.empty()) {
                std::vector<PendingBatch*> group(queue_.begin(), queue_.end());
                queue_.clear();
                // Released during the commit so that other threads can queue meanwhile; those
                // batches form the next group.
                lock.unlock();
                CommitGroup(group);
                lock.lock();
                // Done is set with queueMutex_ held again, so a waiting thread that sees it also
                // sees the Result or Error written before it.
                for (auto* b : group)
                    b->Done = true;
                queueDone_.notify_all();
            }
            leaderActive_ = false;
            queueDone_.notify_all();
        } else {
            // Waking up proves nothing by itself: the outer loop checks Done again, and a thread
            // whose batch is still waiting with no leader active takes the lead.
            queueDone_.wait(lock);
        }
    }
    if (!mine.Error.empty()) throw StoreError(mine.Error);
    return mine.Result;
}

// Stores a group of batches in one transaction and leaves the outcome in each batch, since the
// thread running this is usually not the one that has to hear of a failure. Called without
// queueMutex_ held.
void SqliteStore::CommitGroup(std::vector<PendingBatch*>& group) {
    std::lock_guard w(writeMutex_);
    try {
        Transaction t(*writer_);
        for (auto* b : group) {
            b->Result = {};
            for (const auto& e : *b->Events) {
                // An event id already stored for the project is skipped without an error and
                // leaves the change count at 0. Three events of which two share an id give Stored
                // 2 and Duplicates 1, and sending the batch again gives 0 and 3.
                Statement s(*writer_, "INSERT OR IGNORE INTO events(project_id, event_id, install_id, time, day, type, "
                                      "status, level1, level2, design) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
                s.Bind(1, b->Project).Bind(2, e.Id).Bind(3, e.InstallId).Bind(4, e.Time).Bind(5, DayOf(e.Time));
                s.Bind(6, static_cast<int>(e.Type)).Bind(7, e.Status).Bind(8, e.Level1).Bind(9, e.Level2);
                s.Bind(10, e.Design).Run();
                if (s.Changes() > 0) ++b->Result.Stored;
                else ++b->Result.Duplicates;
            }
        }
        t.Commit();
    } catch (const std::exception& e) {
        // The transaction has already rolled back by the time this runs, so nothing of the group
        // was kept. Each batch gets the error, including those whose own rows went in, and their
        // callers throw instead of returning the counts.
        for (auto* b : group)
            b->Error = e.what();
    }
}

void SqliteStore::RecordConnect(int projectId, const Connect& c) {
    std::lock_guard lock(writeMutex_);
    // The unique index on connects covers only event 0, so OR IGNORE keeps the first such row for
    // an install and drops repeats quietly. Other events add a row each time.
    Statement(*writer_, "INSERT OR IGNORE INTO connects(project_id, install_id, event, platform, version, time, day) "
                        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)")
        .Bind(1, projectId)
        .Bind(2, c.InstallId)
        .Bind(3, c.Event)
        .Bind(4, c.Platform)
        .Bind(5, c.Version)
        .Bind(6, c.Time)
        .Bind(7, DayOf(c.Time))
        .Run();
}

std::int64_t SqliteStore::CountEvents(int projectId) {
    Statement s(Reader(), "SELECT count(*) FROM events WHERE project_id = ?1");
    s.Bind(1, projectId).Step();
    return s.Int(0);
}

std::vector<DayCount> SqliteStore::InstallsAndSessions(int projectId) {
    std::vector<DayCount> out;
    // A comparison in SQLite is 1 or 0, so each sum counts the rows that match: events 0, 1 and 1
    // on a day give 1 install and 2 sessions. Days without a connect have no row.
    Statement s(Reader(), "SELECT day, sum(event = 0), sum(event <> 0) FROM connects WHERE project_id = ?1 "
                          "GROUP BY day ORDER BY day");
    s.Bind(1, projectId);
    while (s.Step())
        out.push_back({s.Text(0), s.Int(1), s.Int(2)});
    return out;
}

std::vector<LevelFunnelRow> SqliteStore::LevelFunnel(int projectId) {
    std::map<std::string, LevelFunnelRow> rows;
    // The level events carry the level alone; scene loads carry the scene name and the level.
    Statement s(Reader(), "SELECT level1, status, count(*) FROM events "
                          "WHERE project_id = ?1 AND type = 0 AND level2 = '' GROUP BY level1, status");
    s.Bind(1, projectId);
    while (s.Step())
        CountLevel(rows, s.Text(0), static_cast<int>(s.Int(1)), s.Int(2));
    return FunnelInOrder(rows);
}

std::vector<PromoStatRow> SqliteStore::PromoStats(int projectId) {
    std::map<std::pair<std::string, std::string>, PromoStatRow> rows;
    // Grouping by the full design string means each distinct string is handed to CountPromo once,
    // with its count. The LIKE pattern fixes only the prefix, and SQLite matches its ASCII letters
    // without regard to case.
    Statement s(Reader(), "SELECT design, count(*) FROM events WHERE project_id = ?1 AND type = 1 "
                          "AND design LIKE 'TamselAds:%' GROUP BY design");
    s.Bind(1, projectId);
    while (s.Step())
        CountPromo(rows, s.Text(0), s.Int(1));
    return PromoRows(rows);
}

} // namespace sdserver
