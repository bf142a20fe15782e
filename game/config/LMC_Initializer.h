#pragma once
// Refreshes the project configuration from the studio's server once per launch: publishes
// the authored identity to SharedUtils, fetches the project record (advertising, house-ad and
// log switches, campaign settings) and, only when that succeeded, the placement table and
// the mediation keys side by side. The answers overwrite this run's LMCSettings and
// FHSettings; nothing is cached on the device, so a failed fetch leaves the authored values.
// The mediation-key step then asks the mediation controller to initialise.
//
// It sits on an object of the splash scene that is kept across loads, so the fetch starts at
// launch and never again when the gameplay scene reloads; a second one destroys its own
// object. Without a studio server (offline) nothing is sent and the authored values stand.
#include "engine/net/WebRequests.h"
#include "engine/object/Component.h"
#include "engine/object/Object.h"
#include "engine/time/Coroutine.h"
#include "game/config/AdPlacements.h"
#include "game/config/MediationData.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Halcyra::Loomcraft {

// One row of the placement table as the server sends it (enumerator names, Use non-zero = on).
struct AdPlacementsServer {
    std::string Placement;
    std::string PlacementType;
    int Use = 0;

    AdPlacementsServer() = default;
    AdPlacementsServer(std::string placement, std::string placementType, int use)
        : Placement(std::move(placement)), PlacementType(std::move(placementType)), Use(use) {}

    template <class V> void Reflect(V& v) {
        v("Placement", Placement);
        v("PlacementType", PlacementType);
        v("Use", Use);
    }
};

class LMC_Initializer : public engine::Component {
    SD_COMPONENT(LMC_Initializer)
public:
    // The project record; an answer that lacks a member leaves its initial value here.
    struct LMCVariables {
        bool TestAds = false;
        bool ShowAds = true;
        bool ShowCrossPromo = false;
        bool EnableLog = false;
        int CampaignType = 0;
        int CampaignOverride = 0;

        template <class V> void Reflect(V& v) {
            v("TestAds", TestAds);
            v("ShowAds", ShowAds);
            v("ShowCrossPromo", ShowCrossPromo);
            v("EnableLog", EnableLog);
            v("CampaignType", CampaignType);
            v("CampaignOverride", CampaignOverride);
        }
    };

    // Kept beside the others for the server's network list; none of the fetches uses it.
    struct NetworkServerDataFetch {
        std::string Placement;
        std::string IterationType;
        int Adtype = 0;
        int SortIndex = 0;
        std::string Network;
        int NetworkListId = 0;

        template <class V> void Reflect(V& v) {
            v("Placement", Placement);
            v("IterationType", IterationType);
            v("Adtype", Adtype);
            v("SortIndex", SortIndex);
            v("Network", Network);
            v("NetworkListId", NetworkListId);
        }
    };

    static constexpr std::string_view ProjectPath = "/lmc/fetchproject.php";
    static constexpr std::string_view PlacementsPath = "/lmc/fetchadplacements.php";
    static constexpr std::string_view MediationPath = "/fh/fetchMediationData.php";

    // The initializer of this launch, or null.
    static LMC_Initializer* Instance() { return instance.Get(); }

    void Awake() override;
    // Publishes the identity and starts the project fetch (or, offline, settles on the
    // authored values).
    void Start() override;

    engine::Coroutine FetchProjectData();
    engine::Coroutine FetchProjectPlacements();
    engine::Coroutine FetchMediationIDs();

    // The placement table of a server answer, or none when any row names no placement or
    // placement type exactly (case-sensitive).
    static std::optional<std::vector<AdPlacements>> ToPlacements(const std::vector<AdPlacementsServer>& rows);
    // The mediation key the controller will start with on this build's store.
    static std::string KeyForThisPlatform();

private:
    // "<project id> - Platform: <platform name>", the end of every report on the project.
    static std::string ProjectTag();
    static std::string Url(std::string_view path);
    static void InitializeMediation();
    static inline engine::Handle<LMC_Initializer> instance;
};

} // namespace Halcyra::Loomcraft
