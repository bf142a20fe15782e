// The character-selection panel of the gameplay scene, with its authored characters.
#include "game/content/MainMenuPanel.h"

#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/ui/BackKey.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/characters/LMC_PlayerSelection.h"
#include "game/content/ArenaCharacter.h"
#include "game/config/LMCSettings.h"
#include "game/content/DrawLayers.h"
#include "game/content/FighterPreview.h"
#include "game/content/GameWidgets.h"
#include "engine/ui/UiBuild.h"
#include "game/core/GameManager.h"

#include "engine/time/Time.h"

#include <algorithm>

namespace slapduel {
namespace {
using namespace widgets;
using engine::RectLayout;
namespace ui = engine::ui;
using engine::GameObject;
using Halcyra::Loomcraft::ItemPurchaseTypes;
using Halcyra::Loomcraft::LMC_PlayerSelection;

// ---- Authored characters, in the level panel's fighter order ----
struct CharacterEntry {
    // Goes to the selection as PlayerName and also names the model's object under the stage.
    const char* Name;
    const char* ArtFolder; // resources/Art/Characters/<folder>
    const char* Info;      // why it is locked
    // Goes with the two numbers below: a VirtualItem row carries a Price, a LevelBased row a
    // LevelRequired, and a None row leaves both at 0.
    ItemPurchaseTypes PurchaseType;
    int Price;
    int LevelRequired;
};
// A row's position becomes its position in selection.Players: Brawler 0, Granny 1, Cowboy 2, Ninja
// 3. The info texts repeat the price or level by hand, so changing Granny's 300 means changing her
// sentence too.
constexpr CharacterEntry Characters[] = {
    {"Brawler", "Brawler", "", ItemPurchaseTypes::None, 0, 0},
    {"Granny", "Granny", "Granny slaps with sixty years of practice. Unlock her for 300 coins.",
     ItemPurchaseTypes::VirtualItem, 300, 0},
    {"Cowboy", "Cowboy", "The Cowboy rides in once you reach level 3.", ItemPurchaseTypes::LevelBased, 0, 3},
    {"Ninja", "Ninja", "Silent, swift and pricey: 1000 coins.", ItemPurchaseTypes::VirtualItem, 1000, 0},
};
constexpr int AdCounter = 3;

// The whole character standing on its shadow, put together as the fighter stands in the ring.
GameObject* BuildModel(GameObject* parent, const CharacterEntry& c) {
    // Same size as the "Characters" stage, so a model centred on the stage fills it; the preview
    // is fitted to this box as well.
    constexpr engine::Vec2 Box{300.f, 480.f};
    GameObject* model = ui::Element(c.Name, parent, RectLayout::At({0.5f, 0.5f}, {0.f, 0.f}, Box));
    // Centred 6 above the box's bottom edge: in a box 480 high the shadow runs from 454 to 494, so
    // it reaches 14 below the box.
    auto* shadow = ui::Element("Shadow", model, RectLayout::At({0.5f, 1.f}, {0.f, -6.f}, {260.f, 40.f}));
    auto& s = shadow->AddComponent<engine::Image>();
    s.Tint = Look::FighterShadow;
    // Half the shadow's height of 40, which rounds its ends completely.
    s.CornerRadius = 20.f;
    s.RaycastTarget = false;
    std::string error;
    // If the art cannot be had, the reason is logged and the model is still returned with just its
    // shadow. The character therefore keeps its place in the list and the later ones do not shift.
    if (const auto art = SharedCharacterArt(c.ArtFolder, error)) BuildFighterPreview(*model, *art, Box, 8.f); // feet on the shadow's middle
    else engine::Log::Error("Fighters: " + error);
    return model;
}
// Marks the fighter on show when it is the chosen one, where the choose control was: SELECT
// hides that control, and the mark takes its place with a gold flash that settles to green.
class SelectedMarkView : public engine::Component {
    SD_COMPONENT(SelectedMarkView)
public:
    // Length of the fade from gold to green, counted in unscaled time.
    static constexpr float FlashSeconds = 0.6f;
    engine::Handle<LMC_PlayerSelection> Selection;
    engine::Handle<GameObject> Mark;
    engine::Handle<engine::Image> Background;

    // Compares the state afresh on each update instead of waiting for a signal, so the mark
    // follows both a new choice and browsing to another fighter.
    void Update() override {
        auto* selection = Selection.Get();
        if (!selection) return;
        // With player locking switched off the first half is already true, and the selection is
        // not asked about the fighter on show.
        const bool unlocked =
            !Halcyra::Loomcraft::LMCSettings::GetLockPlayers() || selection->IsPlayerUnlocked();
        // The unlock test comes first: a locked fighter on show gets no mark, even when its number
        // equals the game's current player.
        const bool chosen = unlocked && Halcyra::Loomcraft::GameManager::Instance().CurrentPlayer == selection->currentPlayer;
        // Starts the flash on the change from not chosen to chosen. Shown must still hold the
        // previous update's answer here; assigning it first would make the test fail each time.
        // Browsing away and back flashes again.
        if (chosen && !Shown) Flash = FlashSeconds;
        Shown = chosen;
        engine::SetActive(Mark, chosen);
        // Unscaled time lets the flash run out even when game time is stopped. The floor at 0
        // keeps the mixing ratio below from going negative.
        Flash = std::max(0.f, Flash - engine::Time::UnscaledDeltaTime());
        if (auto* bg = Background.Get())
            bg->Tint = Mix(Settled, Bright, FlashSeconds > 0.f ? Flash / FlashSeconds : 0.f);
    }

private:
    // Linear blend per channel: t = 0 gives a, t = 1 gives b, and channels 100 and 200 at t = 0.5
    // give 150. Keep t within 0 to 1, since a result outside the byte range has no defined
    // conversion.
    static engine::Color Mix(engine::Color a, engine::Color b, float t) {
        auto channel = [t](std::uint8_t x, std::uint8_t y) {
            return static_cast<std::uint8_t>(static_cast<float>(x) + (static_cast<float>(y) - static_cast<float>(x)) * t);
        };
        return engine::Color::Rgba(channel(a.R, b.R), channel(a.G, b.G), channel(a.B, b.B), channel(a.A, b.A));
    }
    static constexpr engine::Color Settled = Look::Green;
    static constexpr engine::Color Bright = Look::Gold;
    // Whether the fighter on show was the chosen one at the last update.
    bool Shown = false;
    // Seconds of flash left; 0.3 of 0.6 is an even mix of gold and green.
    float Flash = 0.f;
};
} // namespace

// Returns the panel switched off, so whoever opens the screen has to activate it. The selection
// component keeps pointers to widgets in this panel's tree, so removing or replacing one means
// updating its field here.
GameObject* BuildPlayerSelectionPanel() {
    GameObject* panel = ui::CanvasRoot(PlayerSelectionPanelName, DrawLayer::PanelCanvas);
    // Switched off before the selection is added, because its player list and widget pointers are
    // filled in step by step below.
    panel->SetActive(false);
    Backdrop(panel);
    auto* ribbon = ui::Element("Header", panel, RectLayout::At({0.5f, 0.f}, {0.f, 80.f}, {640.f, 140.f}),
                        RectLayout::At({0.5f, 0.f}, {0.f, 150.f}, {640.f, 140.f}));
    ui::AddImage(*ribbon, "Art/UI/panel_header");
    Label(ribbon, "Title", RectLayout::At({0.5f, 0.5f}, {0.f, -10.f}, {600.f, 80.f}), "CHOOSE YOUR FIGHTER", 36.f);

    auto& selection = panel->AddComponent<LMC_PlayerSelection>();
    selection.EnablePlayerInfo = true;
    selection.AdCounter = AdCounter;

    // Everything below the header stands clear of the menu's banner, which stays up along the
    // bottom while this screen is open. Upright, the details and the buy or choose control
    // hang from the middle of the screen, as the menu's round buttons do: a phone taller than
    // 9:16 adds its extra height below them, which covers the taller banner it gets.
    constexpr float BannerRoom = 40.f, BannerRoomUpright = 60.f, UprightMiddle = 640.f;
    // The models share this one spot. BannerRoom lifts the stage to y = 40 - 40 = 0 in landscape,
    // and upright it stands at -40 - 60 = -100 from the middle.
    auto* stage = ui::Element("Characters", panel, RectLayout::At({0.5f, 0.5f}, {-260.f, 40.f - BannerRoom}, {300.f, 480.f}),
                       RectLayout::At({0.5f, 0.5f}, {0.f, -40.f - BannerRoomUpright}, {300.f, 480.f}));
    for (const CharacterEntry& c : Characters) {
        LMC_PlayerSelection::PlayerAttributes p;
        p.PlayerName = c.Name;
        p.PlayerObject = BuildModel(stage, c);
        p.PlayerInfo = c.Info;
        p.PurchaseType = c.PurchaseType;
        p.VirtualItemPrice = c.Price;
        p.LevelRequired = c.LevelRequired;
        selection.Players.push_back(std::move(p));
    }

    selection.CoinsAmount = &CoinBadge(panel, "Coins", RectLayout::At({1.f, 0.f}, {-150.f, 60.f}, {220.f, 64.f}),
                                       RectLayout::At({1.f, 0.f}, {-140.f, 60.f}, {220.f, 64.f}));
    // The home button and the back key below both leave through BackButton.
    Bind(RoundButton(panel, "BackButton", RectLayout::At({0.f, 0.f}, {70.f, 64.f}, {96.f, 96.f}), "Art/UI/icon_home"), &selection,
         &LMC_PlayerSelection::BackButton);
    panel->AddComponent<engine::BackKey>().OnBack = [h = engine::Handle<LMC_PlayerSelection>(&selection)] {
        if (auto* s = h.Get()) s->BackButton();
    };

    // In landscape the arrows stand 240 to either side of the stage's centre: -260 - 240 = -500
    // and -260 + 240 = -20. Upright they are pinned 80 in from the screen's edges, level with the
    // stage. The icon path is empty because a glyph is given.
    auto& previous = RoundButton(panel, "PreviousButton", RectLayout::At({0.5f, 0.5f}, {-500.f, 40.f - BannerRoom}, {110.f, 110.f}), "",
                                 RectLayout::At({0.f, 0.5f}, {80.f, -40.f - BannerRoomUpright}, {110.f, 110.f}), "\u25C0");
    auto& next = RoundButton(panel, "NextButton", RectLayout::At({0.5f, 0.5f}, {-20.f, 40.f - BannerRoom}, {110.f, 110.f}), "",
                             RectLayout::At({1.f, 0.5f}, {-80.f, -40.f - BannerRoomUpright}, {110.f, 110.f}), "\u25B6");
    Bind(previous, &selection, &LMC_PlayerSelection::SelectPrevious);
    Bind(next, &selection, &LMC_PlayerSelection::SelectNext);
    selection.PreviousPlayer = &previous;
    selection.NextPlayer = &next;

    // Right of the character (below it when upright): name, lock reason, buy or choose.
    auto* side = ui::Element("Details", panel, RectLayout::At({0.5f, 0.5f}, {330.f, 40.f - BannerRoom}, {480.f, 460.f}),
                      RectLayout::At({0.5f, 0.5f}, {0.f, UprightMiddle - 250.f - BannerRoomUpright}, {640.f, 400.f}));
    selection.PlayerName = &Label(side, "Name", RectLayout::At({0.5f, 0.f}, {0.f, 50.f}, {440.f, 80.f}), "", 62.f, Look::White);
    auto* info = ui::Element("Info", side, RectLayout::At({0.5f, 0.5f}, {0.f, -10.f}, {440.f, 170.f}),
                      RectLayout::At({0.5f, 0.5f}, {0.f, -30.f}, {600.f, 140.f}));
    ui::AddImage(*info, "Art/UI/panel", 40.f).RaycastTarget = false;
    auto* lock = ui::Element("Lock", info, RectLayout::At({0.f, 0.5f}, {56.f, 0.f}, {72.f, 72.f}));
    ui::AddImage(*lock, "Art/UI/icon_lock").RaycastTarget = false;
    // The pivot on the left edge makes 104 the start of the text. It ends at 414 of 440 in
    // landscape and 574 of 600 upright, a margin of 26 either way; the lock icon before it ends at
    // 92.
    auto& infoText = Label(info, "Text", RectLayout::At({0.f, 0.5f}, {104.f, 0.f}, {310.f, 140.f}, {0.f, 0.5f}), "", 23.f, Look::Ink, false,
                           RectLayout::At({0.f, 0.5f}, {104.f, 0.f}, {470.f, 120.f}, {0.f, 0.5f}));
    infoText.Align = engine::TextAlign::Left;
    selection.PlayerInfoObject = info;
    selection.PlayerInfoText = &infoText;

    auto& buy = PillButton(side, "PurchaseButton", RectLayout::At({0.5f, 1.f}, {0.f, -70.f}, {300.f, 110.f}), "yellow", "0",
                           "Art/UI/icon_coin", std::nullopt, 44.f);
    selection.PurchaseButton_Virtual = &buy;
    // The pill's caption is its one text.
    selection.PurchaseAmount_Virtual = buy.Owner().GetComponentInChildren<engine::Text>(true);
    // Shares the buy button's place, and the selection is handed its object so that it can be
    // hidden.
    auto& choose = PillButton(side, "ChooseButton", RectLayout::At({0.5f, 1.f}, {0.f, -70.f}, {300.f, 110.f}), "green", "SELECT");
    Bind(choose, &selection, &LMC_PlayerSelection::SelectPlayer);
    selection.ChoosePlayer = &choose.Owner();
    // Paths stay short for scripts: the two action buttons are also reachable at the panel's top level.
    buy.Owner().SetParent(panel);
    // A layout is measured from the parent, so after this move the ones given at creation no
    // longer fit and are replaced below.
    choose.Owner().SetParent(panel);
    auto* buyRect = buy.Owner().GetComponent<engine::RectTransform>();
    // Centred on the details column at x = 330, with y = 230 - 40 = 190; upright y is 640 - 110 -
    // 60 = 470.
    buyRect->Layout = RectLayout::At({0.5f, 0.5f}, {330.f, 230.f - BannerRoom}, {300.f, 110.f});
    buyRect->PortraitLayout = RectLayout::At({0.5f, 0.5f}, {0.f, UprightMiddle - 110.f - BannerRoomUpright}, {340.f, 120.f});
    auto* chooseRect = choose.Owner().GetComponent<engine::RectTransform>();
    // Copied rather than written out again, so moving the buy button also moves the choose button
    // and the mark.
    chooseRect->Layout = buyRect->Layout;
    chooseRect->PortraitLayout = buyRect->PortraitLayout;

    auto* mark = ui::Element("SelectedMark", panel, buyRect->Layout, buyRect->PortraitLayout);
    auto& markBg = mark->AddComponent<engine::Image>();
    markBg.CornerRadius = 50.f;
    markBg.RaycastTarget = false;
    Label(mark, "Label", RectLayout::Stretch(10.f), "\u2713 SELECTED", 40.f);
    mark->SetActive(false);
    // Sits on the panel and not on the mark, because it switches the mark off and must still run
    // to switch it on again.
    auto& markView = panel->AddComponent<SelectedMarkView>();
    markView.Selection = &selection;
    markView.Mark = mark;
    markView.Background = &markBg;
    return panel;
}

} // namespace slapduel
