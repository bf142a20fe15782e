#include "game/crosspromo/TamselAdsVideo.h"

#include "engine/core/Context.h"
#include "engine/object/GameObject.h"
#include "engine/object/MethodRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/crosspromo/TamselAds.h"
#include "game/crosspromo/TamselAdsNative.h"

namespace Halcyra::TamselAds {
namespace {
const bool Registered = engine::RegisterMethods<TamselAdsVideo>({
    {"OpenURL", &TamselAdsVideo::OpenURL},
    {"OnVideoEnded", &TamselAdsVideo::OnVideoEnded},
});
} // namespace

void TamselAdsVideo::CreateAd(const std::string& videoUrl, const std::string& name, const std::string& appurl) {
    BuildAd(videoUrl, name, appurl);
}

void TamselAdsVideo::BuildAd(const std::string& videoUrl, const std::string& name, const std::string& appurl) {
    appURL = appurl;
    appName = name;
    VideoPath = videoUrl;
    if (auto* label = AppName.Get()) label->SetText(name);
    // One binding per view: a reused view opens the link of the video now playing, once.
    if (!ButtonBound) {
        if (auto* b = gameObject()->GetComponentInChildren<engine::Button>(true)) {
            engine::Handle<TamselAdsVideo> self(this);
            b->OnClick.Subscribe([self] {
                if (auto* v = self.Get()) v->OpenURL();
            });
            ButtonBound = true;
        }
    }
    ReportDisplayed();
}

void TamselAdsVideo::CreateAdWithPosition(float PosX, float PosY, const std::string& videoUrl,
                                          const std::string& name, const std::string& appurl) {
    BuildAd(videoUrl, name, appurl);
    if (auto* rect = VideoObject.Get()) PlaceAt(*rect, PosX, PosY);
}

void TamselAdsVideo::OnVideoEnded() {
    for (auto* engineAds : engine::Context::Current().Objects.FindObjectsOfType<TamselAds>(true)) {
        engineAds->ShowVideo();
        return;
    }
}

} // namespace Halcyra::TamselAds
