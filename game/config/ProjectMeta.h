#pragma once
// The sync ledger's records, as the studio's editor tools write them to
// ProjectSettings/ProjectMeta.asset. The game only reads the ledger (SharedUtils::IsSynced).
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Halcyra::Shared {

struct ProjectComplete {
    std::string Platform;
    std::string SyncType; // a SharedUtils::SyncTypes enumerator name
    bool IsSynced = false;

    ProjectComplete() = default;
    ProjectComplete(std::string platform, std::string syncType, bool isSynced)
        : Platform(std::move(platform)), SyncType(std::move(syncType)), IsSynced(isSynced) {}

    template <class V> void Reflect(V& v) {
        v("Platform", Platform);
        v("SyncType", SyncType);
        v("IsSynced", IsSynced);
    }
};

struct AdComplete {
    std::string Platform;
    std::string SyncType;
    bool IsSynced = false;
    int SyncCounter = 0;
    std::vector<std::string> FileName;

    AdComplete() = default;
    AdComplete(std::string platform, std::string syncType, bool isSynced)
        : Platform(std::move(platform)), SyncType(std::move(syncType)), IsSynced(isSynced) {}

    template <class V> void Reflect(V& v) {
        v("Platform", Platform);
        v("SyncType", SyncType);
        v("IsSynced", IsSynced);
        v("SyncCounter", SyncCounter);
        v("FileName", FileName);
    }
};

struct ProjectMeta {
    int ProjectId = 0;
    std::string ProjectVersion;
    std::optional<std::vector<ProjectComplete>> CheckList; // absent in a file counts as empty
    std::optional<std::vector<AdComplete>> AdCompleted;

    ProjectMeta() = default;
    ProjectMeta(int projectId, std::string projectVersion, std::vector<ProjectComplete> checkList,
                std::vector<AdComplete> adCompleted)
        : ProjectId(projectId), ProjectVersion(std::move(projectVersion)), CheckList(std::move(checkList)),
          AdCompleted(std::move(adCompleted)) {}
    // A new ledger: an empty check list and no AdCompleted list.
    ProjectMeta(int projectId, std::string projectVersion)
        : ProjectId(projectId), ProjectVersion(std::move(projectVersion)),
          CheckList(std::vector<ProjectComplete>{}) {}

    template <class V> void Reflect(V& v) {
        v("ProjectId", ProjectId);
        v("ProjectVersion", ProjectVersion);
        v("CheckList", CheckList);
        v("AdCompleted", AdCompleted);
    }
};

} // namespace Halcyra::Shared
