/*
 * Simulates an ad network on the desktop by building test banners and full-screen ads as objects
 * under one top-layer overlay. Loads go through Later, which stores a step for the next frame;
 * Update runs the due steps, and the events they queue are raised in the same tick. The
 * interstitial and the rewarded video share one timer, FullScreenSeconds, which Update advances to
 * unlock the close button or to finish the video. Init has to come before a banner or interstitial
 * load for it to fill, and it starts the first rewarded load itself.
 */
#include "platform/mediation/DesktopAdNetwork.h"

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/BackKey.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TopLayer.h"
#include "engine/ui/UiBuild.h"

#include <algorithm>
#include <cmath>

namespace platform {

using engine::Color;
using engine::GameObject;
using engine::RectLayout;
using engine::Vec2;
namespace ui = engine::ui;

namespace {

constexpr Color BannerTint = Color::Hex(0x1f6fb2);
constexpr Color SheetTint = Color::Rgba(12, 16, 28, 235);
constexpr Color CardTint = Color::Hex(0xf4f1e8);
constexpr Color InkTint = Color::Hex(0x22304a);
constexpr Color AccentTint = Color::Hex(0xf2a93b);

void Log(std::string_view text) { engine::Log::Info("Test ad network: " + std::string(text)); }

std::string BannerLabel(AdBannerSize size, Vec2 points) {
    // Takes points, which are half the canvas units: a BANNER of 640 by 100 units is labelled
    // "BANNER 320x50".
    return "Test Ad  \xC2\xB7  " + std::string(ToString(size)) + " " + std::to_string(int(points.X)) + "x" +
           std::to_string(int(points.Y));
}

engine::Button& AddButton(GameObject& object, const std::string& caption, Color tint, float textSize) {
    auto& image = object.AddComponent<engine::Image>();
    image.Tint = tint;
    image.CornerRadius = 18.f;
    auto& button = object.AddComponent<engine::Button>();
    auto& label = ui::AddText(*ui::Element("Label", &object, RectLayout::Stretch(6.f)), caption, textSize,
                              Color::Rgba(255, 255, 255));
    label.Outline = Color::Rgba(0, 0, 0, 120);
    label.OutlineWidth = 2.f;
    return button;
}

} // namespace

std::optional<AdFill> ParseAdFill(const std::string& text) {
    if (text == "fill") return AdFill::Fill;
    if (text == "nofill") return AdFill::NoFill;
    if (text == "fail") return AdFill::Fail;
    return std::nullopt;
}

std::string_view ToString(AdFill fill) {
    switch (fill) {
    case AdFill::Fill: return "fill";
    case AdFill::NoFill: return "nofill";
    case AdFill::Fail: return "fail";
    }
    return "fill";
}

DesktopAdNetwork::DesktopAdNetwork(AdFill fill) : Mode(fill) {}

DesktopAdNetwork::~DesktopAdNetwork() {
    // The overlay goes with the network; the world may already be gone at the end of a run.
    if (!engine::Context::Exists()) return;
    if (GameObject* overlay = engine::TopLayer::Find(OverlayName)) GameObject::Destroy(overlay);
}

float DesktopAdNetwork::SmartBannerPoints(float screenPoints) {
    // The limits are inclusive: a height of 400 points still gives 32 and 720 still gives 50.
    if (screenPoints <= 400.f) return 32.f;
    if (screenPoints <= 720.f) return 50.f;
    return 90.f;
}

Vec2 DesktopAdNetwork::BannerCanvasSize(AdBannerSize size, Vec2 canvasSize) {
    constexpr float density = 2.f;
    switch (size) {
    case AdBannerSize::BANNER: return {640.f, 100.f};
    case AdBannerSize::LARGE: return {640.f, 200.f};
    case AdBannerSize::RECTANGLE: return {600.f, 500.f};
    // The height is chosen in points and scaled back to canvas units: a canvas 720 high is 360
    // points, which gives 32 points, so 64 units.
    case AdBannerSize::SMART: return {canvasSize.X, SmartBannerPoints(canvasSize.Y / density) * density};
    }
    return {640.f, 100.f};
}

void DesktopAdNetwork::SetConsent(bool consent) {
    ConsentGiven = consent;
    Log(consent ? "consent given, personalised ads" : "no consent, non-personalised ads");
}

engine::Result<void, AdRefusal> DesktopAdNetwork::ValidateIntegration() {
    Log("integration valid (desktop test network, fill mode " + std::string(ToString(Mode)) + ")");
    return {};
}

engine::Result<void, AdRefusal> DesktopAdNetwork::Init(const std::string& appKey) {
    if (appKey.empty()) return engine::Fail(AdRefusal::NoAppKey, "the app key is empty");
    // A repeated Init succeeds without doing anything, so it cannot start a second rewarded load.
    if (Started) return {};
    Started = true;
    Log("started with app key " + appKey);
    ReloadRewarded();
    return {};
}

void DesktopAdNetwork::Later(std::function<void()> step) {
    // The step is due one frame on, so the call returns before anything has loaded, as with a real
    // network.
    Steps.push_back({engine::Time::FrameCount() + 1, std::move(step)});
}

void DesktopAdNetwork::LoadBanner(AdBannerSize size, AdBannerPosition position) {
    // The old banner goes at once, before it is known whether the new load will fill; after a
    // failed load there is no banner.
    if (Banner) GameObject::Destroy(Banner.Get());
    Banner.Reset();
    BannerSize = size;
    BannerPosition = position;
    // Started is captured at the call, so a load made before Init fails even if Init runs before
    // the step does. Mode is read only when the step runs.
    Later([this, started = Started] {
        if (!started) return QueueBannerLoadFailed("Load failed: the SDK is not started");
        if (Mode == AdFill::NoFill) return QueueBannerLoadFailed(NoFillError);
        if (Mode == AdFill::Fail) return QueueBannerLoadFailed(FailError);
        BuildBanner();
        QueueBannerLoaded();
    });
}

void DesktopAdNetwork::DisplayBanner() {
    if (Banner) Banner->SetActive(true);
}

void DesktopAdNetwork::HideBanner() {
    if (Banner) Banner->SetActive(false);
}

void DesktopAdNetwork::DestroyBanner() {
    if (Banner) GameObject::Destroy(Banner.Get());
    Banner.Reset();
}

void DesktopAdNetwork::LoadInterstitial() {
    // Unlike a banner load, a load that does not fill queues no event; it only leaves a line in
    // the log.
    Later([this, started = Started] {
        if (!started) return Log("interstitial load before the SDK started: nothing loads");
        if (Mode != AdFill::Fill) return Log(Mode == AdFill::NoFill ? NoFillError : FailError);
        InterstitialLoaded = true;
        QueueInterstitialReady();
    });
}

engine::Result<void, AdRefusal> DesktopAdNetwork::ShowInterstitial() {
    // Readiness is checked first: while an ad is up, a call with nothing loaded gets NotReady, and
    // AlreadyShowing is returned only when another interstitial is waiting.
    if (!InterstitialLoaded) return engine::Fail(AdRefusal::NotReady, "no interstitial is ready");
    if (Interstitial || Rewarded) return engine::Fail(AdRefusal::AlreadyShowing, "a full-screen ad is already showing");
    // Showing uses up the loaded ad, so the next one needs a new LoadInterstitial.
    InterstitialLoaded = false;
    ShowFullScreen(false);
    return {};
}

engine::Result<void, AdRefusal> DesktopAdNetwork::ShowRewardedVideo(const std::string& placement) {
    if (!RewardedLoaded) return engine::Fail(AdRefusal::NotReady, "no rewarded video is available");
    if (Interstitial || Rewarded) return engine::Fail(AdRefusal::AlreadyShowing, "a full-screen ad is already showing");
    RewardedLoaded = false;
    // Kept until the video closes, because the reward event carries it.
    RewardedPlacement = placement;
    QueueRewardedVideoAvailabilityChanged(false);
    ShowFullScreen(true);
    return {};
}

void DesktopAdNetwork::ReloadRewarded() {
    // The event goes out even when nothing fills, with false, so listeners hear the outcome of
    // each reload.
    Later([this] {
        RewardedLoaded = Mode == AdFill::Fill;
        QueueRewardedVideoAvailabilityChanged(RewardedLoaded);
    });
}

bool DesktopAdNetwork::IsBannerShown() const { return Banner && Banner->ActiveInHierarchy(); }
bool DesktopAdNetwork::IsInterstitialShown() const { return Interstitial.IsLive(); }
bool DesktopAdNetwork::IsRewardedShown() const { return Rewarded.IsLive(); }

GameObject& DesktopAdNetwork::Overlay() { return engine::TopLayer::Root(OverlayName); }

void DesktopAdNetwork::KeepFullScreenOnTop() {
    // Later siblings draw over earlier ones: a banner loaded while a full-screen ad is up
    // goes under it.
    for (auto* sheet : {Interstitial.Get(), Rewarded.Get()})
        if (sheet) {
            // Detaching first makes the sheet come back as the last sibling; it is already a child
            // of the overlay, so its place has to be given up to change.
            sheet->SetParent(nullptr);
            sheet->SetParent(&Overlay());
        }
}

void DesktopAdNetwork::BuildBanner() {
    GameObject& overlay = Overlay();
    // Measured when the load completes, so the canvas size of that moment sets a SMART banner's
    // height.
    const Vec2 size = BannerCanvasSize(BannerSize, overlay.GetComponent<engine::Canvas>()->CanvasSize());
    const bool top = BannerPosition == AdBannerPosition::Top;
    RectLayout layout = RectLayout::At({0.5f, top ? 0.f : 1.f}, {0, 0}, size, {0.5f, top ? 0.f : 1.f});
    if (BannerSize == AdBannerSize::SMART) {
        // Full width whatever the orientation.
        layout.AnchorMin = {0.f, top ? 0.f : 1.f};
        layout.AnchorMax = {1.f, top ? 0.f : 1.f};
        // With the anchors at both sides, Size.X is added to the anchored width, so 0 means
        // exactly the full width.
        layout.Size = {0.f, size.Y};
    }
    GameObject* banner = ui::Element("Banner", &overlay, layout);
    auto& strip = banner->AddComponent<engine::Image>();
    strip.Tint = BannerTint;
    strip.RaycastTarget = true;
    // The accent line lies on the banner's inner side: along the bottom of a top banner and the
    // top of a bottom one. Its anchors are then stretched across, so its width of 0 fills the
    // banner.
    auto* edge = ui::Element("Edge", banner, RectLayout::At({0.5f, top ? 1.f : 0.f}, {0, 0}, {0, 4},
                                                            {0.5f, top ? 1.f : 0.f}));
    edge->GetComponent<engine::RectTransform>()->Layout.AnchorMin.X = 0.f;
    edge->GetComponent<engine::RectTransform>()->Layout.AnchorMax.X = 1.f;
    edge->AddComponent<engine::Image>().Tint = AccentTint;
    const Vec2 points{size.X / 2.f, size.Y / 2.f};
    ui::AddText(*ui::Element("Label", banner, RectLayout::Stretch(10.f)), BannerLabel(BannerSize, points),
                std::min(34.f, size.Y * 0.4f), Color::Rgba(255, 255, 255));
    Banner = banner;
    KeepFullScreenOnTop();
}

void DesktopAdNetwork::ShowFullScreen(bool rewarded) {
    // One timer serves both kinds of ad, which works because neither show method gets here while
    // either ad is up.
    FullScreenSeconds = 0.f;
    GameObject* sheet = engine::TopLayer::AddBlocker(Overlay(), rewarded ? "Rewarded" : "Interstitial", SheetTint);
    // A card in the middle, like the creative of a real ad.
    auto* card = ui::Element("Card", sheet, RectLayout::At({0.5f, 0.5f}, {0, 0}, {860, 440}),
                             RectLayout::At({0.5f, 0.5f}, {0, 0}, {620, 660}));
    auto& cardImage = card->AddComponent<engine::Image>();
    cardImage.Tint = CardTint;
    cardImage.CornerRadius = 28.f;
    // Once the anchors are stretched below, the width of -60 leaves 30 units free on each side of
    // the card.
    auto* tag = ui::Element("Tag", card, RectLayout::At({0.5f, 0.f}, {0, 36}, {-60, 40}, {0.5f, 0.f}));
    ui::AddText(*tag, ConsentGiven ? "Test Ad  \xC2\xB7  personalised" : "Test Ad  \xC2\xB7  non-personalised", 26,
                Color::Hex(0x6b7280))
        .Bold = false;
    // The tag spans the card's width, whatever its orientation's size.
    if (auto* rect = tag->GetComponent<engine::RectTransform>()) {
        rect->Layout.AnchorMin.X = 0.f;
        rect->Layout.AnchorMax.X = 1.f;
    }
    // The title and the controls are children of the sheet, made after the card so that they draw
    // over it.
    ui::AddText(*ui::Element("Title", sheet, RectLayout::At({0.5f, 0.5f}, {0, -90}, {800, 80}),
                             RectLayout::At({0.5f, 0.5f}, {0, -160}, {580, 80})),
                rewarded ? "Rewarded Video" : "Interstitial", 64, InkTint);
    if (!rewarded) {
        auto* label = ui::Element("Label", sheet, RectLayout::At({0.5f, 0.5f}, {0, 40}, {760, 120}),
                                  RectLayout::At({0.5f, 0.5f}, {0, 40}, {540, 200}));
        auto& text = ui::AddText(*label, "A full-screen test ad from the desktop network.", 30, InkTint);
        text.Bold = false;
        text.Wrap = true;
        auto* close = ui::Element("Close", sheet, RectLayout::At({1.f, 0.f}, {-28, 28}, {180, 84}, {1.f, 0.f}));
        auto& button = AddButton(*close, "Close", Color::Hex(0x3b4256), 34);
        // Locked until Update has counted CloseUnlockSeconds of unpaused showing.
        button.Interactable = false;
        button.OnClick.Subscribe([this] { CloseInterstitial(); });
        // The back key closes it too, once the close control has unlocked.
        sheet->AddComponent<engine::BackKey>().OnBack = [this, h = engine::Handle<engine::Button>(&button)] {
            if (h && h->Interactable) CloseInterstitial();
        };
        Interstitial = sheet;
        InterstitialClose = &button;
        Log("showing an interstitial");
    } else {
        // Update looks up "Countdown" and "Progress" by name under the sheet, so renaming or
        // moving them here would stop them from being updated.
        auto* countdown = ui::Element("Countdown", sheet, RectLayout::At({0.5f, 0.5f}, {0, 40}, {300, 150}),
                                      RectLayout::At({0.5f, 0.5f}, {0, 20}, {300, 150}));
        ui::AddText(*countdown, std::to_string(int(RewardedSeconds)), 120, AccentTint).Outline = InkTint;
        countdown->GetComponent<engine::Text>()->OutlineWidth = 3.f;
        auto* track = ui::Element("Track", sheet, RectLayout::At({0.5f, 0.5f}, {0, 170}, {640, 24}),
                                  RectLayout::At({0.5f, 0.5f}, {0, 140}, {480, 24}));
        auto& trackImage = track->AddComponent<engine::Image>();
        trackImage.Tint = Color::Hex(0xd6d2c4);
        trackImage.CornerRadius = 12.f;
        // Same layout as the track and made after it, so the filling bar covers the track from
        // above.
        auto* progress = ui::Element("Progress", sheet, RectLayout::At({0.5f, 0.5f}, {0, 170}, {640, 24}),
                                     RectLayout::At({0.5f, 0.5f}, {0, 140}, {480, 24}));
        auto& bar = progress->AddComponent<engine::Image>();
        bar.Tint = AccentTint;
        bar.Fill = engine::FillMethod::Horizontal;
        bar.FillAmount = 0.f;
        auto* skip = ui::Element("Skip", sheet, RectLayout::At({1.f, 0.f}, {-28, 28}, {180, 84}, {1.f, 0.f}));
        AddButton(*skip, "Skip", Color::Hex(0x8a3b3b), 34).OnClick.Subscribe([this] {
            Log("rewarded video skipped: no reward");
            CloseRewarded(false);
        });
        // The back key does nothing while a video plays (only its skip control ends it early).
        sheet->AddComponent<engine::BackKey>();
        Rewarded = sheet;
        Log("playing a rewarded video for " + RewardedPlacement);
    }
}

void DesktopAdNetwork::CloseInterstitial() {
    // The close button and the back key both lead here; the guard lets only the first of them
    // queue the closed event.
    if (!Interstitial) return;
    engine::ui::Retire(*Interstitial);
    // Cleared right away, so IsInterstitialShown turns false and another full-screen ad can be
    // shown without waiting for the sheet to go.
    Interstitial.Reset();
    Log("interstitial closed");
    QueueInterstitialClosed();
}

void DesktopAdNetwork::CloseRewarded(bool earned) {
    if (!Rewarded) return;
    engine::ui::Retire(*Rewarded);
    Rewarded.Reset();
    // A video that ends in frame 50's tick has its reward raised in that tick, while the reload
    // completes in frame 51 and reports availability then.
    if (earned) QueueRewardedVideoRewarded(RewardedPlacement);
    ReloadRewarded();
}

bool DesktopAdNetwork::UpdateIdle(engine::IdleHorizon&) const {
    // A waiting step must run in a real Update, whatever the pause state.
    if (!Steps.empty()) return false;
    if (Paused || !(Interstitial || Rewarded)) return true;
    // A video changes its countdown and bar as it plays, so it is not idle. An interstitial is
    // idle once its button has unlocked, since only the timer still moves.
    return !Rewarded && FullScreenSeconds >= CloseUnlockSeconds;
}

void DesktopAdNetwork::SkipUpdates(float realSeconds, int frames) {
    if (Paused || !(Interstitial || Rewarded)) return;
    // Added frame by frame, not as one product, so that float rounding matches what the skipped
    // updates would have given.
    for (int i = 0; i < frames; ++i)
        FullScreenSeconds += realSeconds;
}

void DesktopAdNetwork::Update(float realSeconds) {
    const long long frame = engine::Time::FrameCount();
    // Due steps are moved out before they run, so a step that calls Later cannot disturb the list
    // being walked.
    std::vector<Step> due;
    std::erase_if(Steps, [&](Step& s) {
        if (s.DueFrame > frame) return false;
        due.push_back(std::move(s));
        return true;
    });
    for (auto& s : due) s.Run();

    // The steps above run even while paused, so loads still complete; only the full-screen timer
    // stands still.
    if (Paused || !(Interstitial || Rewarded)) return;
    FullScreenSeconds += realSeconds;
    if (Interstitial) {
        if (FullScreenSeconds >= CloseUnlockSeconds)
            if (auto* close = InterstitialClose.Get()) close->Interactable = true;
        return;
    }
    // Only a video can be up here, as the interstitial branch has returned. The countdown rounds
    // up, so 1.2 seconds left shows 2; the small subtraction keeps a float error such as 2.0005
    // from showing 3.
    const float left = std::max(0.f, RewardedSeconds - FullScreenSeconds);
    if (auto* countdown = Rewarded->FindChild("Countdown"))
        countdown->GetComponent<engine::Text>()->SetText(std::to_string(int(std::ceil(left - 0.001f))));
    if (auto* progress = Rewarded->FindChild("Progress"))
        progress->GetComponent<engine::Image>()->FillAmount = std::min(1.f, FullScreenSeconds / RewardedSeconds);
    // The video closes itself here, inside the tick, with the reward earned; the skip button
    // passes false instead.
    if (left <= 0.f) {
        Log("rewarded video watched to its end");
        CloseRewarded(true);
    }
}

} // namespace platform
