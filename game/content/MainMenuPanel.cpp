#include "game/content/MainMenuPanel.h"

#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/ui/BackKey.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/content/DrawLayers.h"
#include "game/content/GameWidgets.h"
#include "engine/ui/UiBuild.h"
#include "game/content/SettingsPanel.h"
#include "game/core/SaveData.h"
#include "game/duel/PlayerControllers.h"
#include "game/scenes/LMC_Demo.h"
#include "game/scenes/LMC_InterfaceController.h"
#include "game/scenes/LMC_MainMenu.h"

namespace slapduel {
namespace {

// Tells the player's fighter that play has begun (its aim marker shows): the enabled one,
// else the first there is, as the gameplay scene may still have it switched off.
void TellFighterPlayBegan() {
    PlayerControllers* first = nullptr;
    for (auto* fighter : engine::World::Current().FindObjectsOfType<PlayerControllers>(true)) {
        if (fighter->IsActiveAndEnabled()) return fighter->PlayCliked();
        if (!first) first = fighter;
    }
    if (first) first->PlayCliked();
}

using namespace widgets;
using engine::RectLayout;
namespace ui = engine::ui;
using engine::GameObject;
using engine::Vec2;
using Halcyra::Loomcraft::LMC_Demo;
using Halcyra::Loomcraft::LMC_MainMenu;

// ---- Authored values of the main menu ----
constexpr const char* ShareMessage = "Can you beat me? Slap back!";
constexpr const char* Background = "Art/UI/splash_background";

// The player's standing on the menu: the coin balance and the level, read from the save
// every frame so a store purchase or a reset shows at once.
class MenuProgressView : public engine::Component {
    SD_COMPONENT(MenuProgressView)
public:
    engine::Handle<engine::Text> Coins, Level;
    void OnEnable() override { Refresh(); }
    void Update() override { Refresh(); }

private:
    void Refresh() {
        const auto* save = Halcyra::Loomcraft::SaveData::Instance.get();
        if (!save) return;
        Set(Coins, std::to_string(save->Coins));
        Set(Level, "LEVEL " + std::to_string(save->Level));
    }
    static void Set(const engine::Handle<engine::Text>& text, const std::string& value) {
        if (auto* t = text.Get(); t && t->GetText() != value) t->SetText(value);
    }
};

GameObject* BuildExitScreen(GameObject* menu, LMC_MainMenu& controller) {
    GameObject* screen = ui::Element("ExitScreen", menu, RectLayout::Stretch());
    Dimmer(screen, "Dim");
    GameObject* window = TitledPanel(screen, "Window", "Leaving?", {600.f, 360.f});
    Label(window, "Message", RectLayout::At({0.5f, 0.5f}, {0.f, -20.f}, {520.f, 120.f}), "Your rival will miss you.\nQuit Slap Duel?",
          32.f, Look::Ink, false);
    Bind(PillButton(window, "YesButton", RectLayout::At({0.5f, 1.f}, {-125.f, -80.f}, {220.f, 92.f}), "red", "Quit"), &controller,
         &LMC_MainMenu::ExitGame);
    Bind(PillButton(window, "NoButton", RectLayout::At({0.5f, 1.f}, {125.f, -80.f}, {220.f, 92.f}), "green", "Stay"), &controller,
         &LMC_MainMenu::CloseExitScreen);
    screen->AddComponent<engine::BackKey>().OnBack = [h = engine::Handle<LMC_MainMenu>(&controller)] {
        if (auto* c = h.Get()) c->CloseExitScreen();
    };
    return screen;
}
} // namespace

GameObject* BuildMainMenuPanel() {
    GameObject* menu = ui::CanvasRoot(MainMenuPanelName, DrawLayer::PanelCanvas);
    menu->SetActive(false);
    Backdrop(menu, Background);

    auto* logo = ui::Element("Logo", menu, RectLayout::At({0.5f, 0.f}, {0.f, 130.f}, {500.f, 200.f}),
                      RectLayout::At({0.5f, 0.f}, {0.f, 280.f}, {640.f, 256.f}));
    ui::AddImage(*logo, "Art/UI/logo").RaycastTarget = false;

    auto& progress = menu->AddComponent<MenuProgressView>();
    // Top left: coins, and the level under them (beside them on a tall screen, clear of the logo).
    progress.Coins = &CoinBadge(menu, "Coins", RectLayout::At({0.f, 0.f}, {40.f, 60.f}, {230.f, 64.f}, {0.f, 0.5f}),
                                RectLayout::At({0.f, 0.f}, {24.f, 60.f}, {230.f, 64.f}, {0.f, 0.5f}));
    auto* level = ui::Element("Level", menu, RectLayout::At({0.f, 0.f}, {40.f, 126.f}, {230.f, 48.f}, {0.f, 0.5f}),
                       RectLayout::At({0.f, 0.f}, {270.f, 60.f}, {190.f, 52.f}, {0.f, 0.5f}));
    auto& levelBg = level->AddComponent<engine::Image>();
    levelBg.Tint = Look::Badge;
    levelBg.CornerRadius = 24.f;
    levelBg.RaycastTarget = false;
    auto& levelText = Label(level, "Text", RectLayout::Stretch(4.f), "LEVEL 1", 28.f, Look::Gold);
    progress.Level = &levelText;

    auto& controller = menu->AddComponent<LMC_MainMenu>();
    auto& demo = menu->AddComponent<LMC_Demo>();
    controller.ShareMessage = ShareMessage;

    // The menu asks for the network banner, docked along the bottom edge: everything stands
    // above the room it takes, so no control is ever under it.
    constexpr float BannerRoom = 100.f;
    auto& play = PillButton(menu, "PlayButton", RectLayout::At({0.5f, 0.5f}, {0.f, -10.f}, {380.f, 124.f}), "green", "PLAY",
                            "Art/UI/icon_play", RectLayout::At({0.5f, 0.5f}, {0.f, 40.f - BannerRoom}, {420.f, 140.f}), 58.f);
    Bind(play, &controller, &LMC_MainMenu::PlayGame);
    // The same control tells the player's fighter that play has begun (its aim marker shows).
    play.OnClick.Subscribe([] { TellFighterPlayBegan(); });
    Bind(PillButton(menu, "CharactersButton", RectLayout::At({0.5f, 0.5f}, {-150.f, 105.f}, {280.f, 96.f}), "blue",
                    "Fighters", "Art/UI/icon_characters", RectLayout::At({0.5f, 0.5f}, {0.f, 196.f - BannerRoom}, {420.f, 110.f}),
                    34.f),
         &controller, &LMC_MainMenu::PlayerSelection);
    Bind(PillButton(menu, "ShopButton", RectLayout::At({0.5f, 0.5f}, {150.f, 105.f}, {280.f, 96.f}), "yellow", "Shop",
                    "Art/UI/icon_shop", RectLayout::At({0.5f, 0.5f}, {0.f, 326.f - BannerRoom}, {420.f, 110.f}), 34.f),
         &demo, &LMC_Demo::OpenStore);

    // Round buttons: settings and friends bottom-left, social and care bottom-right. Upright
    // they hang from the middle of the screen, where a 9:16 phone has them just above its
    // 50-point banner: a taller phone adds its extra height below them, and that covers the
    // 90-point banner it gets once it is taller than 2:1.
    constexpr float UprightMiddle = 640.f;
    auto* bottom = ui::Element("BottomBar", menu, RectLayout::At({0.f, 1.f}, {24.f, -10.f - BannerRoom}, {410.f, 90.f}, {0.f, 1.f}),
                        RectLayout::At({0.5f, 0.5f}, {0.f, UprightMiddle - 150.f - BannerRoom}, {410.f, 90.f}, {0.5f, 1.f}));
    auto* social = ui::Element("SocialBar", menu, RectLayout::At({1.f, 1.f}, {-24.f, -10.f - BannerRoom}, {410.f, 90.f}, {1.f, 1.f}),
                        RectLayout::At({0.5f, 0.5f}, {0.f, UprightMiddle - 40.f - BannerRoom}, {410.f, 90.f}, {0.5f, 1.f}));
    struct Round {
        GameObject* Bar;
        const char* Name;
        const char* Icon;
        void (LMC_MainMenu::*Handler)();
    };
    const Round rounds[] = {
        {bottom, "SettingsButton", "Art/UI/icon_settings", &LMC_MainMenu::OpenSettingsScreen},
        {bottom, "ShareButton", "Art/UI/icon_share", &LMC_MainMenu::ShareGame},
        {bottom, "RateButton", "Art/UI/icon_star", &LMC_MainMenu::RateGame},
        {bottom, "MoreGamesButton", "Art/UI/icon_more_games", &LMC_MainMenu::OpenMoreGames},
        {social, "FacebookButton", "Art/UI/icon_facebook", &LMC_MainMenu::Facebook},
        {social, "YoutubeButton", "Art/UI/icon_youtube", &LMC_MainMenu::Youtube},
        {social, "PrivacyButton", "Art/UI/icon_lock", &LMC_MainMenu::PrivacyDialogue},
        {social, "ResetButton", "Art/UI/icon_reset", &LMC_MainMenu::AskResetGame},
    };
    int index[2] = {0, 0};
    for (const Round& r : rounds) {
        int& i = index[r.Bar == social ? 1 : 0];
        Bind(RoundButton(r.Bar, r.Name, RectLayout::At({0.f, 0.5f}, {45.f + 106.f * static_cast<float>(i), 0.f}, {90.f, 90.f}), r.Icon),
             &controller, r.Handler);
        ++i;
    }
    Bind(RoundButton(menu, "ExitButton", RectLayout::At({1.f, 0.f}, {-70.f, 70.f}, {96.f, 96.f}), "Art/UI/icon_close"), &controller,
         &LMC_MainMenu::OpenExitScreen);

    controller.SettingsScreen = Halcyra::Loomcraft::Content::BuildSettingsPanel(menu);
    controller.ExitScreen = BuildExitScreen(menu, controller);
    // The back key with no dialog open asks before quitting, as a phone's back button does.
    menu->AddComponent<engine::BackKey>().OnBack = [h = engine::Handle<LMC_MainMenu>(&controller)] {
        if (auto* c = h.Get()) c->OpenExitScreen();
    };
    return menu;
}

void StartLevelPanelNow() {
    auto* ui = Halcyra::Loomcraft::LMC_InterfaceController::Instance();
    if (!ui) return;
    if (auto* menu = ui->MainMenu.Get()) menu->SetActive(false);
    if (auto* level = ui->GamePlay.Get()) level->SetActive(true);
    TellFighterPlayBegan();
}

Halcyra::Loomcraft::LMC_InterfaceController* BuildMenuPanels(GameObject* levelPanel, bool openOnLevelPanel) {
    GameObject* menu = BuildMainMenuPanel();
    GameObject* selection = BuildPlayerSelectionPanel();
    GameObject* switcher = GameObject::Create("InterfaceController");
    switcher->SetActive(false);
    auto& controller = switcher->AddComponent<Halcyra::Loomcraft::LMC_InterfaceController>();
    controller.MainMenu = menu;
    controller.PlayerSelection = selection;
    controller.GamePlay = levelPanel;
    if (openOnLevelPanel) {
        // The panels keep this activation: the level panel and no menu.
        controller.DontOverrideActivation = true;
        menu->SetActive(false);
        selection->SetActive(false);
        if (levelPanel) levelPanel->SetActive(true);
    }
    switcher->SetActive(true); // shows the main menu unless told otherwise
    if (openOnLevelPanel) TellFighterPlayBegan();
    return &controller;
}

} // namespace slapduel
