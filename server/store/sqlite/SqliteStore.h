#pragma once
// The store in one SQLite file (WAL mode). Each worker thread reads through a connection of
// its own with its statements prepared once; writes go through one writer connection.
// Event batches that arrive together share one commit (one disk sync), and each batch is
// answered only after the commit that holds it.
#include "server/crypto/SecretBox.h"
#include "server/store/Store.h"
#include "server/store/sqlite/SqliteDb.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

namespace sdserver {

class SqliteStore final : public Store {
public:
    // The schema version this program writes; a file with a higher one is refused.
    static int SchemaVersion();
    // Opens or creates the file and brings its schema up to date (throws StoreError).
    explicit SqliteStore(const std::string& path);
    ~SqliteStore() override;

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

private:
    struct PendingBatch {
        int Project = 0;
        const std::vector<Event>* Events = nullptr;
        IngestResult Result;
        std::string Error;
        bool Done = false;
    };

    sqlite::Connection& Reader();
    // A project's platforms through `c` (inside the caller's read snapshot, if any).
    static std::vector<ProjectPlatform> ReadPlatforms(sqlite::Connection& c, int projectId);
    void Migrate();
    // Seals analytics secrets written before they were kept sealed.
    void SealOldSecrets();
    void CommitGroup(std::vector<PendingBatch*>& group);

    std::string path_;
    std::optional<SecretBox> secrets_;
    std::mutex writeMutex_;
    std::unique_ptr<sqlite::Connection> writer_;
    std::mutex readersMutex_;
    std::unordered_map<std::thread::id, std::unique_ptr<sqlite::Connection>> readers_;

    std::mutex queueMutex_;
    std::condition_variable queueDone_;
    std::deque<PendingBatch*> queue_;
    bool leaderActive_ = false;
};

} // namespace sdserver
