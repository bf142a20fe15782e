#include "game/crosspromo/TamselAdsVideo.h"

#include "engine/core/Context.h"
#include "engine/object/GameObject.h"
#include "engine/object/MethodRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/storage/FileSystem.h"
#include "engine/video/VideoPlayer.h"
#include "game/ads/Fairhaul.h"
#include "game/crosspromo/TamselAds.h"
#include "game/crosspromo/TamselAdsNative.h"

namespace Halcyra::TamselAds {
namespace {
const bool Registered = engine::RegisterMethods<TamselAdsVideo>({
    {"OpenURL", &TamselAdsVideo::OpenURL},
    {"OnVideoEnded", &TamselAdsVideo::OnVideoEnded},
});
} // namespace

void TamselAdsVideo::Awake() { player = gameObject()->GetComponent<engine::VideoPlayer>(); }

void TamselAdsVideo::OnEnable() {
    auto* p = player.Get();
    if (!p) return;
    engine::Handle<TamselAdsVideo> self(this);
    EndSubscription = p->LoopPointReached.Subscribe([self](engine::VideoPlayer&) {
        if (auto* v = self.Get()) v->NextPending = true;
    });
    ErrorSubscription = p->ErrorReceived.Subscribe([self](engine::VideoPlayer& player, const std::string& error) {
        if (auto* v = self.Get()) v->OnVideoError(player.LastErrorKind(), error);
    });
}

void TamselAdsVideo::OnDisable() {
    auto* p = player.Get();
    if (!p) return;
    p->LoopPointReached.Unsubscribe(EndSubscription);
    p->ErrorReceived.Unsubscribe(ErrorSubscription);
    EndSubscription = ErrorSubscription = 0;
}

void TamselAdsVideo::CreateAd(const std::string& videoUrl, const std::string& name, const std::string& appurl) {
    BuildAd(videoUrl, name, appurl);
}

void TamselAdsVideo::BuildAd(const std::string& videoUrl, const std::string& name, const std::string& appurl) {
    appURL = appurl;
    appName = name;
    VideoPath = videoUrl;
    if (auto* label = AppName.Get()) label->SetText(name);
    if (auto* p = player.Get()) {
        p->Stop();
        p->RootFolder = engine::Application::PersistentDataPath();
        // Failures come back as ErrorReceived.
        if (auto opened = p->Open(videoUrl)) (void)p->Play();
    }
    // One binding per view: a reused view opens the link of the video now playing, once.
    if (!ButtonBound) {
        if (auto* b = gameObject()->GetComponentInChildren<engine::Button>(true)) {
            CallOnClick(b, &TamselAdsVideo::OpenURL);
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

void TamselAdsVideo::OnVideoError(engine::VideoError kind, const std::string& error) {
    const std::string what = "House ads: the video " + engine::Log::Quote(VideoPath, 160) + " does not play (" + error;
    if (kind != engine::VideoError::BadFile) {
        // A decoder too slow on a busy machine, or a path that is not a file of ours: the
        // file is not to blame, so it is kept and the next video is shown.
        engine::Log::Warning(what + "); the next video is shown");
        NextPending = true;
        return;
    }
    engine::Log::Warning(what + "); it is deleted");
    const bool removed = !VideoPath.empty() && engine::FileSystem::Remove(VideoPath) &&
                         !engine::FileSystem::Exists(VideoPath);
    // Each failing file is gone before the next is tried, so this ends.
    if (removed) NextPending = true;
}

void TamselAdsVideo::Update() {
    // Black until the first picture, then the pictures in their own colours.
    if (auto* screen = Screen.Get(); screen && screen->TextureId) screen->Tint = engine::Color{};
    // The next video starts outside the player's own event, a frame after the end.
    if (!NextPending) return;
    NextPending = false;
    OnVideoEnded();
}

void TamselAdsVideo::OnVideoEnded() {
    auto* fh = Fairhaul::Fairhaul::Instance();
    if (auto* ads = fh ? fh->_TamselAds.Get() : nullptr) ads->ShowVideo();
}

} // namespace Halcyra::TamselAds
