#pragma once
// The server's storage, spoken in records. The routes and the admin tool see only this
// interface: SQLite serves one box, PostgreSQL several server processes or boxes.
// Every call may throw StoreError (a failed disk, a broken file) or StoreUnavailable (the
// database server cannot be reached just now); input never reaches SQL text.
#include "server/crypto/Digest.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sdserver {

struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The database is out of reach for now (restarting, network down): the request may be tried
// again shortly, and the server answers 503.
struct StoreUnavailable : StoreError {
    using StoreError::StoreError;
};

struct Developer {
    std::int64_t Id = 0;
    std::string Name;
};

// The project's switches as the game's project-record answer carries them.
struct ProjectSwitches {
    bool TestAds = false;
    bool ShowAds = true;
    bool ShowCrossPromo = false;
    bool EnableLog = false;
    int CampaignType = 0;
    int CampaignOverride = 0;
};

struct Project {
    int Id = 0;
    std::int64_t DeveloperId = 0;
    std::string Name;
    int Brand = 0;
    int Category = 0;
    bool Active = true;
    ProjectSwitches Switches;
};

struct ProjectPlatform {
    int Platform = 0;
    std::string StoreLink; // empty for a platform without a store page
};

// What a request needs to check a project: its record, its developer's signature digest,
// the platforms it is built for, and the analytics secret (never answered).
struct ProjectAccess {
    Project Record;
    Digest SignatureSha256{};
    std::vector<ProjectPlatform> Platforms;
    std::string AnalyticsSecret;
};

struct PlacementRow {
    int Placement = 0; // placement name value
    int Type = 0;      // placement type value
    int Use = 1;
};

struct MediationKey {
    int Platform = 0;
    std::string Key;
};

struct PromoText {
    std::int64_t Id = 0;
    int Project = 0;
    std::string Text;
};

struct AdFile {
    std::int64_t Id = 0;
    int Project = 0;
    int Kind = 0;
    std::string Name;
    std::int64_t Size = 0;
    bool Removed = false;
};

// One row of the ad-file list answer.
struct AdFileEntry {
    std::string Name; // the promoted game's display name
    int Project = 0;
    int AdType = 0;
    std::string FileLink;
    std::string DownloadLink;
};

struct Catalogue {
    std::vector<int> Projects;
    std::vector<PromoText> Texts;
};

enum class EventType { Progression = 0, Design = 1 };

struct Event {
    std::string Id;           // the sender's id; a batch sent twice is counted once
    std::int64_t Time = 0;    // seconds since 1970 (UTC), as the device saw it
    std::string InstallId;
    EventType Type = EventType::Progression;
    int Status = 0;           // progression: 0 start, 1 complete, 2 fail
    std::string Level1, Level2; // progression texts
    std::string Design;       // design event identifier
};

struct IngestResult {
    int Stored = 0;
    int Duplicates = 0;
};

struct Connect {
    std::string InstallId;
    int Event = 0; // 0 install, 1 open, 2 resume
    int Platform = 0;
    std::string Version;
    std::int64_t Time = 0;
};

struct DayCount {
    std::string Day; // YYYY-MM-DD (UTC)
    std::int64_t Installs = 0;
    std::int64_t Sessions = 0;
};

struct LevelFunnelRow {
    std::string Level;
    std::int64_t Starts = 0, Wins = 0, Fails = 0;
};

struct PromoStatRow {
    std::string Game; // the promoted game's name as the event carries it
    std::string Kind; // ICON, INTERSTITIAL, VIDEO, ...
    std::int64_t Displays = 0, Clicks = 0;
};

class Store {
public:
    virtual ~Store() = default;

    // Developers. The signature itself is never stored: only its SHA-256.
    virtual std::int64_t AddDeveloper(const std::string& name, const Digest& signatureSha256) = 0;
    virtual std::vector<Developer> ListDevelopers() = 0;
    virtual bool RemoveDeveloper(std::int64_t id) = 0; // refused (StoreError) while it owns projects
    virtual bool KnownSignature(const Digest& signatureSha256) = 0;

    // Projects.
    virtual void AddProject(const Project& p, const std::string& analyticsSecret) = 0;
    virtual bool UpdateProject(const Project& p) = 0;
    virtual std::optional<Project> FindProject(int id) = 0;
    virtual std::vector<Project> ListProjects() = 0;
    virtual bool RemoveProject(int id) = 0;
    virtual std::optional<ProjectAccess> Access(int projectId) = 0;
    virtual void SetPlatform(int projectId, const ProjectPlatform& platform) = 0;
    virtual bool RemovePlatform(int projectId, int platform) = 0;
    virtual std::vector<ProjectPlatform> Platforms(int projectId) = 0;

    virtual void SetPlacements(int projectId, const std::vector<PlacementRow>& rows) = 0;
    virtual std::vector<PlacementRow> Placements(int projectId) = 0;
    virtual void SetMediationKey(int projectId, const MediationKey& key) = 0;
    virtual bool RemoveMediationKey(int projectId, int platform) = 0;
    virtual std::vector<MediationKey> MediationKeys(int projectId) = 0;

    virtual std::int64_t AddPromoText(int projectId, const std::string& text) = 0;
    virtual bool RemovePromoText(std::int64_t id) = 0;
    virtual std::vector<PromoText> PromoTexts(int projectId) = 0;

    // House-ad files. A name once used by a project is never used again, removed or not.
    virtual std::int64_t AddAdFile(const AdFile& file) = 0;
    virtual bool NameEverUsed(int projectId, const std::string& name) = 0;
    virtual bool RemoveAdFile(int projectId, const std::string& name) = 0;
    virtual std::vector<AdFile> AdFiles(int projectId) = 0;
    virtual std::optional<AdFile> FindAdFile(int projectId, const std::string& name) = 0; // live files only

    // What the game's house-ad requests answer.
    virtual Catalogue CatalogueFor(int askingProject, int platform) = 0;
    virtual std::vector<AdFileEntry> AdFileList(const std::vector<int>& projects, int platform) = 0;

    // Analytics. Both return only after the data is durable on disk.
    virtual IngestResult IngestEvents(int projectId, const std::vector<Event>& events) = 0;
    virtual void RecordConnect(int projectId, const Connect& c) = 0;
    virtual std::int64_t CountEvents(int projectId) = 0;

    virtual std::vector<DayCount> InstallsAndSessions(int projectId) = 0;
    virtual std::vector<LevelFunnelRow> LevelFunnel(int projectId) = 0;
    virtual std::vector<PromoStatRow> PromoStats(int projectId) = 0;
};

} // namespace sdserver
