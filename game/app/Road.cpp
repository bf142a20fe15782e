/*
 * Registers the opening scenes and connects the desktop service backends to the engine's frame
 * loop. Native services and ads are built plain, wrapped in a recorder when a log file is named,
 * and then moved into their frame systems. Analytics is installed globally instead, and its frame
 * is added separately. The studio server must be configured first, because its address is read
 * here for attribution.
 */
#include "game/app/Road.h"

#include "engine/app/Application.h"
#include "engine/app/Engine.h"
#include "game/app/StudioServer.h"
#include "game/config/LMCSettings.h"
#include "game/config/SharedUtils.h"
#include "game/content/LoadingScene.h"
#include "game/content/SplashScene.h"
#include "platform/analytics/AnalyticsFrame.h"
#include "platform/analytics/AnalyticsSettings.h"
#include "platform/analytics/DesktopAnalytics.h"
#include "platform/analytics/RecordingAnalytics.h"
#include "platform/attribution/AttributionFrame.h"
#include "platform/attribution/DesktopAttribution.h"
#include "platform/mediation/AdMediationFrame.h"
#include "platform/mediation/DesktopAdNetwork.h"
#include "platform/mediation/RecordingAdMediation.h"
#include "platform/native/DesktopNativeServices.h"
#include "platform/native/NativeServicesFrame.h"
#include "platform/native/RecordingNativeServices.h"

#include <memory>

namespace slapduel {

void SetUpRoad(engine::Engine& eng, const std::string& nativeLogFile, const AdsOptions& ads,
               const std::string& analyticsLogFile) {
    // RunGame loads the splash scene by default right after this call, so the names must be
    // registered by then.
    eng.Services.Scenes.Register(SplashSceneName, BuildSplashScene);
    eng.Services.Scenes.Register(LoadingSceneName, BuildLoadingScene);
    RegisterScenePreparation(eng.Services.Scenes, "GamePlay");

    auto desktop = std::make_unique<platform::DesktopNativeServices>();
    // Set through the concrete type, before the pointer moves into the interface below; with no
    // configured link the address is empty.
    desktop->SetStorePageURL(Halcyra::Loomcraft::LMCSettings::GetRateUsURL().value_or(""));
    std::unique_ptr<platform::NativeServices> native = std::move(desktop);
    if (!nativeLogFile.empty())
        native = std::make_unique<platform::RecordingNativeServices>(std::move(native), nativeLogFile);
    // Headless runs record the links they would open instead of starting a browser.
    if (eng.IsHeadless()) engine::Application::SetURLOpener([](const std::string&) { return true; });
    // A frame that already exists is kept and handed the new services. The ad and attribution
    // frames below are instead left untouched when present, so a second call on the same engine
    // does not apply new ad options.
    if (auto* frame = eng.FindSystem<platform::NativeServicesFrame>()) frame->Replace(std::move(native));
    else eng.AddSystem<platform::NativeServicesFrame>(std::move(native));
    // The ad-mediation SDK the mediation controller talks to (AdMediation::Current()).
    if (!eng.FindSystem<platform::AdMediationFrame>()) {
        // A fill word that does not parse counts as Fill.
        std::unique_ptr<platform::AdMediation> network = std::make_unique<platform::DesktopAdNetwork>(
            platform::ParseAdFill(ads.Fill).value_or(platform::AdFill::Fill));
        if (!ads.LogFile.empty())
            network = std::make_unique<platform::RecordingAdMediation>(std::move(network), ads.LogFile);
        eng.AddSystem<platform::AdMediationFrame>(std::move(network));
    }

    auto analytics = std::make_unique<platform::DesktopAnalytics>();
    // Runs on every call, unlike the frame, which is added once; ShutDownGame ends the
    // installation by passing null.
    if (analyticsLogFile.empty()) platform::Analytics::Install(std::move(analytics));
    else platform::Analytics::Install(std::make_unique<platform::RecordingAnalytics>(std::move(analytics), analyticsLogFile));
    if (!eng.FindSystem<platform::AnalyticsFrame>()) eng.AddSystem<platform::AnalyticsFrame>();
    // The install-attribution SDK (Attribution::Current()), reporting to the studio server.
    if (!eng.FindSystem<platform::AttributionFrame>()) {
        platform::DesktopAttributionConfig attribution;
        attribution.BaseAddress = StudioServer::BaseAddress();
        // Reports are signed like the analytics batches: the same project and secret key.
        // A missing asset leaves nothing to sign with.
        const auto signing = platform::AnalyticsSettings::Load().ValueOr(platform::AnalyticsSettings{});
        attribution.SigningSecret = signing.SecretKey;
        // The project id is captured by copy because signing is a local that is gone once this
        // function returns. Platform and version are looked up each time the identity is asked
        // for.
        attribution.Identity = [projectId = signing.ProjectId] {
            using Halcyra::Shared::SharedUtils;
            return platform::AttributionIdentity{projectId, std::string(ToString(SharedUtils::GetCurrentPlatform())),
                                                 engine::Application::Version()};
        };
        eng.AddSystem<platform::AttributionFrame>(std::make_unique<platform::DesktopAttribution>(attribution));
    }
}

} // namespace slapduel
