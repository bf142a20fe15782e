/*
 * Sets up the first scene and lists the pictures worth reading ahead. BuildSplashScene starts the
 * prefetch of the menu's art, lays out the backdrop, logo and caption, and then creates the sound
 * controller, the splash controller and the run's services in that order. The two art functions
 * just return resource paths.
 */
#include "game/content/SplashScene.h"

#include "engine/object/GameObject.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Image.h"
#include "game/content/DrawLayers.h"
#include "game/content/GameWidgets.h"
#include "engine/ui/UiBuild.h"
#include "game/content/SoundBank.h"
#include "game/content/StoreContent.h"
#include "game/config/LMC_Initializer.h"
#include "game/leaderboards/LMC_LeaderboardManager.h"
#include "game/notifications/LMC_NotificationManager.h"
#include "game/scenes/LMC_SplashScreen.h"

namespace slapduel {
namespace {
using namespace widgets;
using engine::RectLayout;
namespace ui = engine::ui;
using engine::GameObject;

// ---- Authored reminder values ----
constexpr int ReminderHours = 24;
// Copied into the notification manager as a whole, so a line can be added or removed without
// changing a count.
const char* const ReminderMessages[] = {
    "Your rival is rubbing their cheek... time for a rematch!",
    "Those cheeks won't slap themselves. Come back and duel!",
    "A new challenger is waiting in the ring!",
    "Your coins miss you. Win a duel and grab some more!",
};

// Creates the store, the reminders and the leaderboards, the last two on root objects of their
// own.
void BuildRunServices() {
    BuildStore();
    GameObject* reminders = GameObject::Create("Reminders");
    // Kept inactive while the component is added and filled, so it is activated with its hours,
    // title and messages in place.
    reminders->SetActive(false);
    auto& notifications = reminders->AddComponent<Halcyra::Loomcraft::LMC_NotificationManager>();
    notifications.TimeValue = ReminderHours;
    notifications.Title = "Slap Duel";
    notifications.Messages.assign(std::begin(ReminderMessages), std::end(ReminderMessages));
    reminders->SetActive(true);
    GameObject::Create("Leaderboards")->AddComponent<Halcyra::Loomcraft::LMC_LeaderboardManager>();
}
} // namespace

// These paths must match what the splash draws; a picture renamed in one place would be read ahead
// for nothing.
std::vector<std::string> SplashArt(bool portrait) {
    const std::string backdrop = "Art/UI/splash_background";
    return {portrait ? PortraitVariant(backdrop) : backdrop, "Art/UI/studio_logo", "Art/UI/logo"};
}

// Names are listed without their folder: "icon_coin" becomes "Art/UI/icon_coin".
std::vector<std::string> FirstMenuArt() {
    std::vector<std::string> art;
    for (const char* name : {"icon_coin", "button_green", "icon_play", "button_blue", "icon_characters", "button_yellow",
                             "icon_shop", "button_round", "icon_settings", "icon_share", "icon_star", "icon_more_games",
                             "icon_facebook", "icon_youtube", "icon_lock", "icon_reset", "icon_close"})
        art.push_back(std::string("Art/UI/") + name);
    return art;
}

void BuildSplashScene(engine::Scene&) {
    // The menu behind the fade decodes while the splash shows.
    if (auto* renderer = engine::RenderSystem::Get()) renderer->Prefetch(FirstMenuArt());
    GameObject* canvas = ui::CanvasRoot("SplashCanvas", DrawLayer::SceneCanvas);
    Backdrop(canvas).RaycastTarget = false;
    auto* logo = ui::Element("StudioLogo", canvas, RectLayout::At({0.5f, 0.5f}, {0.f, -20.f}, {700.f, 300.f}),
                      RectLayout::At({0.5f, 0.5f}, {0.f, -40.f}, {620.f, 266.f}));
    auto& image = ui::AddImage(*logo, "Art/UI/studio_logo");
    // Keeps the logo's own proportions inside its box, which is 700 by 300 in landscape and 620 by
    // 266 upright.
    image.PreserveAspect = true;
    image.RaycastTarget = false;
    Label(canvas, "Presents", RectLayout::At({0.5f, 1.f}, {0.f, -70.f}, {600.f, 50.f}), "presents  SLAP DUEL", 30.f, Look::White);

    // The run's sound controller is made in the first scene, before the splash asks for its jingle.
    Halcyra::Loomcraft::Content::CreateSFXController();
    GameObject* splash = GameObject::Create("Splash");
    // The wait is 3 seconds, taken from the constant in the header.
    splash->AddComponent<Halcyra::Loomcraft::LMC_SplashScreen>().WaitTime = SplashWaitTime;
    BuildRunServices();
    // The project data fetch of this launch; the object outlives the splash, so reloading the
    // gameplay scene never fetches again.
    GameObject::Create("LMC_Initializer")->AddComponent<Halcyra::Loomcraft::LMC_Initializer>();
}

} // namespace slapduel
