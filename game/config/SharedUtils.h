#pragma once
// The static toolbox the three kits share: the project identity (published by
// LMCSettings::OverrideSharedData), the kit log and the error-answer test, screen
// orientation, store links, the consent flag and read access to the sync ledger.
#include "game/config/ProjectMeta.h"
#include "game/core/SharedEnums.h"

#include <optional>
#include <string>
#include <string_view>

namespace Halcyra::Shared {

class SharedUtils {
public:
    enum class SyncTypes {
        Project = 0,
        Icon = 1,
        Interstitial = 2,
        Placements = 3,
        IdFetch = 4,
        NetworkData = 5,
        Video = 6,
        CPId = 7
    };

    // Project identity; written only by LMCSettings::OverrideSharedData.
    static inline int ProjectID = -1;
    static inline std::string Signature;
    static inline bool EnableLogs = false; // switches every kit log line; read at each call
    static inline bool TestAds = false;
    static inline Brands Brand = Brands::Emberlynx;
    static inline Platforms Platform = Platforms::Google; // never UDP: published as Google
    static inline ProjectCategory Category = ProjectCategory::Action;

    static int GetProjectId() { return ProjectID; }
    static Platforms GetCurrentPlatform() { return Platform; }

    // Kit log: "Loomcraft: " / "Coinvale: " + message at the engine log's information
    // level, only while EnableLogs is true. Warnings and errors are written like messages.
    static void ShowMessage_LMC(std::string_view message);
    static void ShowWarning_LMC(std::string_view message);
    static void ShowError_LMC(std::string_view message);
    static void ShowMessage_FH(std::string_view message);
    static void ShowWarning_FH(std::string_view message);
    static void ShowError_FH(std::string_view message);

    // Error answers of the studio's servers: the text contains "failed", "sorry", "invalid"
    // or "mismatch" in any letter case, anywhere. `ignore` drops "failed" from the test.
    // An empty (missing) answer is no error.
    static bool HasError_LMC(std::string_view query, bool ignore);
    static bool HasError_FH(std::string_view query);

    // Portrait when the screen is portrait or portrait upside down, otherwise Landscape.
    static Orientation GameOrientation();
    // True when the preference "ConsentGiven" is 1 (absent counts as 0).
    static bool GDPRConsent();
    // Opens the store page of `appID` for the current platform; UDP opens nothing.
    static void OpenAppURL(std::string_view appID);

    // The sync ledger: "<parent of the data directory>/ProjectSettings/ProjectMeta.asset".
    static std::string GetSavePath();
    // The ledger read anew, or none when the file does not exist (or cannot be read: logged).
    static std::optional<ProjectMeta> GetMeta();
    // True when the ledger lists an entry of that sync type and platform (exact text), in
    // AdCompleted when `isInterstitial`, else in CheckList. The entry's IsSynced is not read.
    static bool IsSynced(SyncTypes syncType, std::string_view platform, bool isInterstitial);
};

std::string_view ToString(SharedUtils::SyncTypes value);

} // namespace Halcyra::Shared
