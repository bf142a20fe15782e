#pragma once
// A headless game run with an empty scene, the kit log on, a recorded ad SDK plugged in (the
// desktop test network underneath, in the fill mode asked for), a recorded attribution SDK
// and mediation settings of the
// test's own. The controller is made on demand, as the game manager makes it.
#include "support/GameTestRun.h"

#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/storage/Preferences.h"
#include "game/ads/FHSettings.h"
#include "game/ads/FH_PrivacyConsent.h"
#include "game/ads/Fairhaul.h"
#include "game/config/SharedUtils.h"
#include "platform/attribution/AttributionFrame.h"
#include "platform/attribution/RecordingAttribution.h"
#include "platform/mediation/AdMediationFrame.h"
#include "platform/mediation/DesktopAdNetwork.h"
#include "platform/mediation/RecordingAdMediation.h"

#include <memory>
#include <string>
#include <vector>

namespace adstest {

using Halcyra::Fairhaul::FHSettings;
using Halcyra::Shared::Platforms;

class MediationRun {
public:
    explicit MediationRun(platform::AdFill fill = platform::AdFill::Fill, int width = 1280, int height = 720)
        : Run(SLAPDUEL_SOURCE_DIR "/resources", width, height) {
        Run.Engine->Services.Scenes.Register("Bare", [](engine::Scene&) {});
        Run.Engine->Services.Scenes.LoadSceneNow("Bare");
        Halcyra::Shared::SharedUtils::EnableLogs = true;
        auto recording = std::make_unique<platform::RecordingAdMediation>(std::make_unique<platform::DesktopAdNetwork>(fill));
        Sdk = recording.get();
        Run.Engine->AddSystem<platform::AdMediationFrame>(std::move(recording));
        auto attribution = std::make_unique<platform::RecordingAttribution>();
        Attribution = attribution.get();
        Run.Engine->AddSystem<platform::AttributionFrame>(std::move(attribution));
        auto settings = std::make_unique<FHSettings>();
        settings->MEDKEY_Google = "google-key";
        settings->MEDKEY_Apple = "apple-key";
        FHSettings::SetInstance(std::move(settings));
    }

    Halcyra::Fairhaul::Fairhaul& Controller() {
        if (auto* running = Halcyra::Fairhaul::Fairhaul::Instance()) return *running;
        return engine::GameObject::Create("Fairhaul")->AddComponent<Halcyra::Fairhaul::Fairhaul>();
    }
    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) Run.Engine->Frame();
    }
    std::vector<std::string> Calls() const { return Sdk->Names(); }
    static int Stored() { return engine::Preferences::Get().GetInt("ConsentGiven", -1); }

    testsupport::GameTestRun Run;
    platform::RecordingAdMediation* Sdk = nullptr;
    platform::RecordingAttribution* Attribution = nullptr;
    engine::LogCapture Log;
};

} // namespace adstest
