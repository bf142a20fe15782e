/*
 * Builds the duel scene in code: the inactive level panel with its controller, the canvas with HUD
 * and dialogs, the arena and the menu panels. One LMC_GamePlay is created first and passed to the
 * builder functions, which store pointers to the objects they make in its fields; buttons call
 * back into it through handles. The order of the builders matters, because later canvas children
 * draw over earlier ones, the arena needs the HUD's objects, and the end dialogs need the shop.
 * Small components then keep parts of the panel current: the pause button, the coin count and the
 * upgrade cards. A file-level flag carries the choice of opening panel from one build of the scene
 * to the next.
 */
#include "game/content/GamePlayScene.h"
#include "game/content/DrawLayers.h"
#include "game/content/MainMenuPanel.h"

#include "game/config/LMCSettings.h"
#include "game/content/Arena.h"
#include "game/content/GameButton.h"
#include "game/content/GameLook.h"
#include "game/content/GameWidgets.h"
#include "game/content/GamePlayTuning.h"
#include "game/content/SoundBank.h"
#include "game/core/SaveData.h"
#include "game/duel/AiController.h"
#include "game/duel/DeActive.h"
#include "game/duel/ObjectEnabler.h"
#include "game/level/LMC_GamePlay.h"
#include "game/scenes/LMC_SFXController.h"
#include "game/shop/ShopManager.h"

#include "engine/app/Input.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/time/Time.h"
#include "engine/ui/BackKey.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuild.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace slapduel {
namespace {

using engine::Color;
using engine::GameObject;
using engine::RectLayout;
using engine::Vec2;
using Halcyra::Loomcraft::GamePlay::LMC_GamePlay;
namespace Tuning = GamePlayTuning;
namespace ui = engine::ui;

using Look::Gold;
using Look::White;

// The duel's labels: the look's edge around their letters, thick enough to read over the arena.
engine::Text& AddText(GameObject* object, std::string content, float size, Color tint = White,
                      float outline = 4.f) {
    auto& text = ui::AddText(*object, std::move(content), size, tint);
    text.Outline = Look::Outline;
    text.OutlineWidth = outline;
    return text;
}

// Creates a child element and puts the text on it, so the layouts place the text's own object. The
// result is a reference to the Text component, which callers adjust further (alignment, outline)
// or store as a pointer.
engine::Text& Label(const std::string& name, GameObject* parent, std::string content, float size,
                    const RectLayout& landscape, std::optional<RectLayout> portrait = std::nullopt,
                    Color tint = White) {
    return AddText(ui::Element(name, parent, landscape, portrait), std::move(content), size, tint);
}

// A coloured pill button ("green", "red", ...) with a caption.
engine::Button& PillButton(const std::string& name, GameObject* parent, const std::string& colour,
                           const std::string& caption, const RectLayout& landscape,
                           std::optional<RectLayout> portrait = std::nullopt) {
    // The element itself becomes the button and the caption is a child named "Caption". BuildHud
    // looks that child up by name to enlarge its text, so the name must stay the same in both
    // places.
    auto* object = ui::Element(name, parent, landscape, portrait);
    auto& button = AddGameButton(*object, colour, Look::DuelPillSlice);
    Label("Caption", object, caption, Tuning::ButtonFontSize, RectLayout::Stretch(8.f));
    return button;
}

// A health or progress bar: frame behind, a horizontal fill in front.
engine::Image& BarFill(GameObject* bar, const std::string& colour) {
    // The frame goes on the bar object and the fill on a child inset by 5 units, which leaves the
    // frame visible around it. The colour is pasted into the art path, so "yellow" loads
    // "Art/UI/bar_fill_yellow". Neither image is a raycast target, so the bar does not take taps.
    ui::AddImage(*bar, "Art/UI/bar_frame", 20.f).RaycastTarget = false;
    auto& fill = ui::AddImage(*ui::Element("Fill", bar, RectLayout::Stretch(5.f)), "Art/UI/bar_fill_" + colour, 18.f);
    fill.Fill = engine::FillMethod::Horizontal;
    fill.RaycastTarget = false;
    return fill;
}

// Returns the slider that the arena's fighters drive, on a scale of 0 to 100. fromRight mirrors
// the bar: the fill starts at the right end and the heart sits there too, so each fighter's bar
// shrinks towards its own side of the screen.
engine::Slider& HealthBar(const std::string& name, GameObject* parent, const std::string& caption,
                          const std::string& colour, bool fromRight, const RectLayout& landscape,
                          const RectLayout& portrait) {
    auto* bar = ui::Element(name, parent, landscape, portrait);
    auto& fill = BarFill(bar, colour);
    fill.FillFromEnd = fromRight;
    auto& slider = bar->AddComponent<engine::Slider>();
    // The slider works on the fill's object rather than on the bar that holds the slider. It shows
    // a value and takes no input, hence Interactable is off.
    slider.FillPart = &fill.Owner();
    slider.Interactable = false;
    slider.MinValue = 0.f;
    slider.MaxValue = 100.f;
    slider.SetValueWithoutNotify(slider.MaxValue); // full until the fighters set their health
    auto& icon = ui::AddImage(*ui::Element("Heart", bar, RectLayout::At({fromRight ? 1.f : 0.f, 0.5f}, {0.f, 0.f}, {64.f, 64.f})), "Art/UI/icon_heart");
    icon.RaycastTarget = false;
    Label("Caption", bar, caption, 26.f,
          RectLayout::At({0.5f, 0.f}, {0.f, -4.f}, {200.f, 40.f}, {0.5f, 1.f}));
    return slider;
}

// The face of a header ribbon, where its title goes: clear of the folded ends and the rim.
RectLayout RibbonFace() {
    RectLayout face = RectLayout::Stretch();
    face.Position = {0.f, -6.f};
    // On a stretched layout a negative size takes room away from the parent. A landscape header
    // 640 wide and 120 high leaves a face of 530 by 76, and the position above moves it up by 6.
    face.Size = {-110.f, -44.f};
    return face;
}

// A full-screen dimmer that takes every tap, with a window in the middle. Starts hidden.
GameObject* Dialogue(const std::string& name, GameObject* canvas, const std::string& title, Vec2 landscapeSize,
                     Vec2 portraitSize, GameObject** window) {
    // Builds a dimmer stretched over the canvas and a window inside it, and returns the dimmer,
    // since switching that shows or hides the whole dialog. The window comes back through the last
    // parameter, which must point to a valid variable because it is written unconditionally;
    // callers put their content in the window.
    auto* dim = ui::Element(name, canvas, RectLayout::Stretch());
    ui::AddPanel(*dim, Look::Dim);
    auto* panel = ui::Element("Window", dim, RectLayout::At({0.5f, 0.5f}, {0.f, 0.f}, landscapeSize),
                              RectLayout::At({0.5f, 0.5f}, {0.f, 0.f}, portraitSize));
    ui::AddImage(*panel, "Art/UI/panel", 60.f);
    // The ribbon is 80% of the window's width, so an 800 wide window gets 640. Its centre lies 10
    // units below the window's top edge, so a ribbon 120 high stands out 50 above it.
    auto* header =
        ui::Element("Header", panel,
                    RectLayout::At({0.5f, 0.f}, {0.f, 10.f}, {landscapeSize.X * 0.8f, 120.f}, {0.5f, 0.5f}),
                    RectLayout::At({0.5f, 0.f}, {0.f, 10.f}, {portraitSize.X * 0.8f, 130.f}, {0.5f, 0.5f}));
    ui::AddImage(*header, "Art/UI/panel_header", 40.f).RaycastTarget = false;
    // An empty title leaves the ribbon without a label. The win dialog relies on this to place its
    // own two titles there.
    if (!title.empty()) Label("Title", header, title, Look::DialogTitleSize, RibbonFace(), std::nullopt, Gold);
    dim->SetActive(false);
    *window = panel;
    return dim;
}

// Connects a button to an action on the level. The level is held by handle and looked up at the
// moment of the click, so a click that finds no level does nothing. Fn is a template parameter so
// that both lambdas and a plain function such as NextDuel fit.
template <typename Fn>
void OnClick(engine::Button& button, engine::Handle<LMC_GamePlay> level, Fn action) {
    button.OnClick.Subscribe([level, action] {
        if (auto* controller = level.Get()) action(*controller);
    });
}

// Set by the end dialogs' "another duel" controls just before they reload this scene: the
// fresh scene then opens on the level panel instead of the main menu.
bool NextBuildOpensOnLevelPanel = false;

void NextDuel(LMC_GamePlay& level) {
    // The flag must be set before the reload is asked for, because the rebuilt scene reads it. It
    // lives at file level and so outlasts the objects of the scene being replaced.
    // BuildGamePlayScene swaps it back to false as it reads it, so the choice holds for one build
    // and a later one opens on the main menu again. The pause dialog's RESTART comes through here
    // as well.
    NextBuildOpensOnLevelPanel = true;
    level.ReloadGame();
}


// Rows of a dialog's buttons: landscape side by side, portrait stacked. Three buttons side by
// side take 738 of an end dialog's 800.
RectLayout RowLandscape(int index, int count, float y) {
    // Centres the row on the window's middle. For three buttons the total is 3 * 230 + 2 * 24 =
    // 738, which gives x = -254, 0 and 254; for two it is 484, which gives -127 and 127. The y is
    // measured from the bottom edge, so negative values move up.
    const float width = 230.f, gap = 24.f;
    const float total = count * width + (count - 1) * gap;
    const float x = -total / 2.f + width / 2.f + index * (width + gap);
    return RectLayout::At({0.5f, 1.f}, {x, y}, {width, 100.f});
}
RectLayout RowPortrait(int index, float yFromBottom) {
    // Index 0 is the lowest button and higher indexes stack upwards, 118 apart. With yFromBottom
    // at -70 the rows lie at -70, -188 and -306, and the height of 104 leaves a gap of 14 between
    // them.
    return RectLayout::At({0.5f, 1.f}, {0.f, yFromBottom - index * 118.f}, {420.f, 104.f});
}

// The pause control is offered once the start counter has finished: the counter runs on
// real time, so a pause during it would leave it counting down behind the dialog.
class PauseControl : public engine::Component {
    SD_COMPONENT(PauseControl)
public:
    // BuildHud fills both handles after adding the component. Until they are set, Update finds no
    // level and leaves the button as it is.
    engine::Handle<LMC_GamePlay> Level;
    engine::Handle<GameObject> Button;

    // The button's state is set again on each update from the level's counter, so nothing has to
    // announce that the counter has finished.
    void Update() override {
        if (auto* level = Level.Get()) engine::SetActive(Button, level->StartCounterDone());
    }
    // Returns true when Update would have nothing to change: the level or the button is gone, or
    // the button's active state already agrees with the counter. Any condition added to Update has
    // to be added here too, or the two will disagree about when there is work.
    bool IdleUntil(engine::IdleHorizon&) const override {
        const auto* level = Level.Get();
        const auto* button = Button.Get();
        return !level || !button || button->ActiveSelf() == level->StartCounterDone();
    }
};

// The back key (Escape) on the level panel: with no dialog open it pauses a running duel.
void PauseOnBack(GameObject& panel, LMC_GamePlay& level) {
    panel.AddComponent<engine::BackKey>().OnBack = [h = engine::Handle<LMC_GamePlay>(&level)] {
        auto* l = h.Get();
        // Uses the same counter rule as the pause button, so the key cannot pause during the
        // countdown either. It also does nothing once the duel has ended or while it is already
        // paused.
        if (l && !l->GameEnded && !l->IsPaused() && l->StartCounterDone()) l->PauseGame();
    };
}

// The back key on a dialog that it simply closes.
void HideOnBack(GameObject* dialog) {
    // The dialog owns the BackKey while the callback refers back to the dialog through a handle
    // instead of a raw pointer. This suits dialogs that need nothing but hiding; the pause dialog
    // has its own callback because it must also resume the level.
    dialog->AddComponent<engine::BackKey>().OnBack = [h = engine::Handle<GameObject>(dialog)] {
        engine::SetActive(h, false);
    };
}

// ---------------------------------------------------------------- the panel's parts

struct LevelUI {
    GameObject* Canvas = nullptr;
    ArenaUI Arena;
};

// Creates what is on screen during a duel: health bars, progress, score, pause button, slap
// control and start counter. Results go two ways: level receives what the controller drives, and
// ui.Arena collects what BuildArena hands to the fighters, so this has to run before the arena is
// built.
void BuildHud(GameObject* canvas, LMC_GamePlay& level, LevelUI& ui) {
    auto* hud = ui::Element("HUD", canvas, RectLayout::Stretch());

    auto& player = HealthBar("PlayerHealth", hud, "YOU", "green", false,
                             RectLayout::At({0.f, 0.f}, {40.f, 48.f}, {400.f, 48.f}, {0.f, 0.f}),
                             RectLayout::At({0.f, 0.f}, {44.f, 150.f}, {300.f, 44.f}, {0.f, 0.f}));
    auto& opponent = HealthBar("OpponentHealth", hud, "RIVAL", "red", true,
                               RectLayout::At({1.f, 0.f}, {-40.f, 48.f}, {400.f, 48.f}, {1.f, 0.f}),
                               RectLayout::At({1.f, 0.f}, {-44.f, 150.f}, {300.f, 44.f}, {1.f, 0.f}));
    // The parameter ui and the namespace alias ui share a name. Before "::" the compiler looks for
    // namespaces and types and ignores variables, so ui::Element still means the engine's function
    // while ui.Arena means the parameter.
    ui.Arena.HealtSlider = &player;
    ui.Arena.AiHealtSlider = &opponent;

    // Sub-level progress: current level, bar, next level.
    auto* sub = ui::Element("SubLevelPanel", hud,
                            RectLayout::At({0.5f, 0.f}, {0.f, 20.f}, {300.f, 72.f}, {0.5f, 0.f}),
                            RectLayout::At({0.5f, 0.f}, {0.f, 36.f}, {360.f, 76.f}, {0.5f, 0.f}));
    // "1" and "2" are starting texts. The level gets pointers to both labels below, along with the
    // bar, which starts empty.
    auto& current = AddText(ui::Element("SubCurrentLevel", sub,
                                        RectLayout::At({0.f, 0.5f}, {0.f, 0.f}, {64.f, 64.f}, {0.f, 0.5f})),
                            "1", 40.f, Gold);
    auto& next = AddText(
        ui::Element("SubNextLevel", sub, RectLayout::At({1.f, 0.5f}, {0.f, 0.f}, {64.f, 64.f}, {1.f, 0.5f})),
        "2", 40.f, Gold);
    auto* track = ui::Element("Progress", sub, RectLayout::At({0.5f, 0.5f}, {0.f, 0.f}, {160.f, 36.f}),
                              RectLayout::At({0.5f, 0.5f}, {0.f, 0.f}, {212.f, 36.f}));
    auto& progress = BarFill(track, "yellow");
    progress.FillAmount = 0.f;
    level.SubLevelPanel = sub;
    level.SubCurrentLevel = &current;
    level.SubNextLevel = &next;
    level.SubLevelProgress = &progress;

    auto* score =
        ui::Element("ScorePanel", hud, RectLayout::At({0.5f, 0.f}, {0.f, 100.f}, {240.f, 56.f}, {0.5f, 0.f}),
                    RectLayout::At({0.5f, 0.f}, {0.f, 210.f}, {240.f, 56.f}, {0.5f, 0.f}));
    ui::AddPanel(*score, Look::Badge.WithAlpha(0.7f), 20.f);
    level.ScorePanel = score;
    level.ScoreText = &Label("ScoreText", score, "0", 36.f, RectLayout::Stretch(4.f));

    auto& pause = widgets::RoundButton(hud, "PauseButton",
                                       RectLayout::At({1.f, 0.f}, {-40.f, 120.f}, {84.f, 84.f}, {1.f, 0.f}),
                                       "Art/UI/icon_pause",
                                       RectLayout::At({1.f, 0.f}, {-24.f, 30.f}, {92.f, 92.f}, {1.f, 0.f}));
    OnClick(pause, &level, [](LMC_GamePlay& l) { l.PauseGame(); });
    // The component sits on the HUD and not on the button it switches, so its updates do not
    // depend on the button being active.
    auto& pauseControl = hud->AddComponent<PauseControl>();
    pauseControl.Level = &level;
    pauseControl.Button = &pause.Owner();

    // The slap control sits in a holder that the fighter shows again after each slap taken.
    auto* controls = ui::Element("SlapControls", canvas,
                                 RectLayout::At({0.5f, 1.f}, {0.f, -36.f}, {340.f, 140.f}, {0.5f, 1.f}),
                                 RectLayout::At({0.5f, 1.f}, {0.f, -90.f}, {440.f, 170.f}, {0.5f, 1.f}));
    auto& slap = PillButton("SlapButton", controls, "yellow", "SLAP!", RectLayout::Stretch());
    // PillButton has no parameter for the font size, so its caption is found by name and enlarged
    // afterwards. If the child were missing the button would simply keep its default size.
    if (auto* caption = slap.Owner().FindChild("Caption"))
        if (auto* text = caption->GetComponent<engine::Text>()) text->FontSize = 56.f;
    auto* hand = ui::Element("Hand", &slap.Owner(), RectLayout::At({0.f, 0.5f}, {-10.f, 0.f}, {110.f, 110.f}),
                             RectLayout::At({0.f, 0.5f}, {-10.f, 0.f}, {130.f, 130.f}));
    ui::AddImage(*hand, "Art/UI/icon_hand").RaycastTarget = false;
    // SlapBtn is the button itself and punchBtn the holder around it. They are two objects, so
    // hiding the holder takes the button off the screen without changing the button's own active
    // state.
    ui.Arena.SlapBtn = &slap.Owner();
    ui.Arena.punchBtn = controls;

    auto* counter =
        ui::Element("StartCounter", canvas, RectLayout::At({0.5f, 0.5f}, {0.f, -40.f}, {520.f, 320.f}),
                    RectLayout::At({0.5f, 0.5f}, {0.f, -120.f}, {520.f, 320.f}));
    // The counter's text component sits on this same object, so switching the object off removes
    // the number with it.
    level.StartCounterObject = counter;
    level.StartCounterText = &AddText(counter, "3", Tuning::CounterFontSize, Gold, 10.f);
}

// Builds the win dialog and returns the opener on its UPGRADE button. The opener's target is still
// unset at this point: the shop is created later so that it draws over this dialog, and
// BuildGamePlayScene fills in obj then.
ObjectEnabler& BuildWinDialogue(GameObject* canvas, LMC_GamePlay& level) {
    GameObject* window = nullptr;
    auto* dialogue = Dialogue("GameWinDialogue", canvas, "", {800.f, 520.f}, {640.f, 860.f}, &window);
    level.GameWinDialogue = dialogue;

    auto* header = window->FindChild("Header");
    // Both titles fill the same ribbon face and would overlap if shown together. Each is its own
    // object, and the level receives both as separate fields.
    auto* levelTitle = ui::Element("LevelCompleteTitle", header, RibbonFace());
    AddText(levelTitle, "LEVEL COMPLETE!", 46.f, Gold);
    auto* subTitle = ui::Element("SubLevelWinTitle", header, RibbonFace());
    AddText(subTitle, "YOU WIN!", 52.f, Gold);
    level.GameWinTitleObject = levelTitle;
    level.SubLevelWinTitleObject = subTitle;

    auto* trophy = ui::Element("Trophy", window, RectLayout::At({0.5f, 0.f}, {0.f, 190.f}, {150.f, 150.f}),
                               RectLayout::At({0.5f, 0.f}, {0.f, 250.f}, {220.f, 220.f}));
    ui::AddImage(*trophy, "Art/UI/icon_trophy").PreserveAspect = true;

    // The two row indexes run in opposite directions: MENU is leftmost in landscape and topmost in
    // portrait, while NEXT is rightmost and lowest.
    auto& menu = PillButton("MenuButton", window, "blue", "MENU", RowLandscape(0, 3, -80.f), RowPortrait(2, -70.f));
    auto& shopButton =
        PillButton("ShopButton", window, "purple", "UPGRADE", RowLandscape(1, 3, -80.f), RowPortrait(1, -70.f));
    auto& nextButton =
        PillButton("NextButton", window, "green", "NEXT", RowLandscape(2, 3, -80.f), RowPortrait(0, -70.f));
    OnClick(menu, &level, [](LMC_GamePlay& l) { l.LoadMainMenu(); });
    OnClick(nextButton, &level, NextDuel);
    auto& opener = shopButton.Owner().AddComponent<ObjectEnabler>();
    // EnableObj acts on whatever obj holds when the click comes, which is why it can be subscribed
    // before the shop exists.
    shopButton.OnClick.Subscribe([h = engine::Handle<ObjectEnabler>(&opener)] {
        if (auto* o = h.Get()) o->EnableObj();
    });
    level.GameWinMenuButton = &menu.Owner();
    level.GameWinNextButton = &nextButton.Owner();
    return opener;
}

// The loss dialog follows the win dialog's pattern, including the returned opener whose target is
// set later. It differs in having a fixed title, a RETRY button that starts the next duel the same
// way as NEXT, and the revive offer.
ObjectEnabler& BuildLooseDialogue(GameObject* canvas, LMC_GamePlay& level) {
    GameObject* window = nullptr;
    auto* dialogue = Dialogue("GameLooseDialogue", canvas, "KNOCKED OUT!", {800.f, 520.f}, {640.f, 860.f}, &window);
    level.GameLooseDialogue = dialogue;

    auto& menu = PillButton("MenuButton", window, "blue", "MENU", RowLandscape(0, 3, -80.f), RowPortrait(2, -70.f));
    auto& shopButton =
        PillButton("ShopButton", window, "purple", "UPGRADE", RowLandscape(1, 3, -80.f), RowPortrait(1, -70.f));
    auto& retry = PillButton("RetryButton", window, "green", "RETRY", RowLandscape(2, 3, -80.f), RowPortrait(0, -70.f));
    OnClick(menu, &level, [](LMC_GamePlay& l) { l.LoadMainMenu(); });
    OnClick(retry, &level, NextDuel);
    auto& opener = shopButton.Owner().AddComponent<ObjectEnabler>();
    shopButton.OnClick.Subscribe([h = engine::Handle<ObjectEnabler>(&opener)] {
        if (auto* o = h.Get()) o->EnableObj();
    });

    // A broken-hearted heart; the revive offer covers it while it runs.
    auto* heart =
        ui::Element("KnockedOutIcon", window, RectLayout::At({0.5f, 0.f}, {0.f, 200.f}, {150.f, 150.f}),
                    RectLayout::At({0.5f, 0.f}, {0.f, 280.f}, {210.f, 210.f}));
    auto& heartImage = ui::AddImage(*heart, "Art/UI/icon_heart");
    heartImage.Tint = Look::Spent;
    heartImage.PreserveAspect = true;
    heartImage.RaycastTarget = false;

    // The revive offer: a watch-a-video control with a ring that runs out.
    auto* revive =
        ui::Element("ReviveButton", window, RectLayout::At({0.5f, 0.f}, {0.f, 200.f}, {180.f, 180.f}),
                    RectLayout::At({0.5f, 0.f}, {0.f, 280.f}, {240.f, 240.f}));
    // The offer is created after the heart, at the same anchor and offset, and is larger: 180
    // against 150 in landscape and 240 against 210 in portrait. That is what lets it cover the
    // heart, so keep the order and the positions in step.
    auto& reviveButton = AddGameButton(*revive, "round");
    // The negative inset makes the ring reach 10 units past the button on each side, 200 across
    // for a button of 180. It is not a raycast target, so taps reach the button under it.
    auto& ring =
        ui::AddPanel(*ui::Element("ReviveFill", revive, RectLayout::Stretch(-10.f)), Gold.WithAlpha(0.85f));
    ring.Fill = engine::FillMethod::Radial360;
    ring.RaycastTarget = false;
    ui::AddImage(*ui::Element("Icon", revive, RectLayout::Stretch(40.f)), "Art/UI/icon_ad").RaycastTarget = false;
    Label("Caption", revive, "REVIVE", 30.f,
          RectLayout::At({0.5f, 1.f}, {0.f, 8.f}, {240.f, 40.f}, {0.5f, 0.f}));
    OnClick(reviveButton, &level, [](LMC_GamePlay& l) { l.WatchReviveVideo(); });
    level.ReviveButton = &reviveButton;
    level.ReviveFill = &ring;
    return opener;
}

// The reward panel counts up to every coin the duel paid (the win credit and the reward), so
// the player sees the whole pay; the line under it breaks the sum down, the reward on its own.
class RewardCountUp : public engine::Component {
    SD_COMPONENT(RewardCountUp)
public:
    static constexpr float CountSeconds = 0.8f; // real time, so a pause does not hold the count
    engine::Handle<LMC_GamePlay> Level;
    engine::Handle<engine::Text> Total;
    engine::Handle<engine::Text> Breakdown;

    // Reads the amounts once, each time the panel is shown, so the level must have credited the
    // coins and set rewardAmount before activating it. With 150 credited and a reward of 50, win
    // is 100 and the line reads "WIN 100 + BONUS"; with no win credit, or no level, it reads
    // "BONUS".
    void OnEnable() override {
        auto* level = Level.Get();
        Target = level ? level->CoinsCredited() : 0;
        const int win = level ? level->CoinsCredited() - level->rewardAmount : 0;
        if (auto* line = Breakdown.Get()) line->SetText(win > 0 ? "WIN " + std::to_string(win) + " + BONUS" : "BONUS");
        // Starting again from zero and drawing at once keeps the total of an earlier showing from
        // appearing for a frame.
        Elapsed = 0.f;
        Show();
    }
    void Update() override {
        Elapsed += engine::Time::UnscaledDeltaTime();
        Show();
    }

private:
    void Show() {
        // Progress is capped at 1 because the easing curve below would turn downwards beyond it.
        // The check on CountSeconds avoids dividing by zero if the count is ever set to take no
        // time.
        const float t = CountSeconds > 0.f ? std::min(Elapsed / CountSeconds, 1.f) : 1.f;
        // Fast at first, then slowing. After 0.4 of 0.8 seconds t is 0.5 and eased is 0.75, so a
        // target of 150 shows 112 after the cut to an integer. At the end Target is printed
        // directly, so the final figure does not pass through float rounding.
        const float eased = 1.f - (1.f - t) * (1.f - t);
        if (auto* total = Total.Get())
            total->SetText(std::to_string(t >= 1.f ? Target : static_cast<int>(static_cast<float>(Target) * eased)));
    }
    int Target = 0;
    float Elapsed = 0.f;
};

void BuildRewardPanel(GameObject* canvas, LMC_GamePlay& level) {
    auto* reward =
        ui::Element("RewardPanel", canvas, RectLayout::At({0.5f, 0.5f}, {0.f, 60.f}, {320.f, 104.f}),
                    RectLayout::At({0.5f, 0.5f}, {0.f, -10.f}, {360.f, 116.f}));
    ui::AddPanel(*reward, Look::Badge.WithAlpha(0.9f), 40.f);
    ui::AddImage(*ui::Element("Coin", reward, RectLayout::At({0.f, 0.f}, {18.f, 8.f}, {60.f, 60.f}, {0.f, 0.f})), "Art/UI/icon_coin")
        .RaycastTarget = false;
    Label("Plus", reward, "+", 44.f, RectLayout::At({0.f, 0.f}, {90.f, 6.f}, {40.f, 60.f}, {0.f, 0.f}),
          std::nullopt, Gold);
    auto& total = Label("TotalText", reward, "0", 48.f,
                        RectLayout::At({0.f, 0.f}, {128.f, 4.f}, {176.f, 64.f}, {0.f, 0.f}), std::nullopt, Gold);
    total.Align = engine::TextAlign::Left;
    // The breakdown: "WIN 100 + BONUS" and the reward itself.
    auto& breakdown = Label("Breakdown", reward, "BONUS", 20.f,
                            RectLayout::At({0.5f, 1.f}, {60.f, -8.f}, {236.f, 28.f}, {1.f, 1.f}), std::nullopt, White);
    breakdown.Align = engine::TextAlign::Right;
    breakdown.OutlineWidth = 2.f;
    // This label starts 66 units right of the centre and runs rightwards, while the breakdown ends
    // at 60 and is aligned right. The two meet with a gap of 6 and read as one line, such as "WIN
    // 100 + BONUS 50", whatever the length of either.
    level.RewardText = &Label("RewardText", reward, "0", 20.f,
                              RectLayout::At({0.5f, 1.f}, {66.f, -8.f}, {90.f, 28.f}, {0.f, 1.f}), std::nullopt, Gold);
    level.RewardText->Align = engine::TextAlign::Left;
    level.RewardText->OutlineWidth = 2.f;
    level.RewardPanel = reward;
    // The handles can be set after the component is added because the whole level panel is still
    // inactive. Had OnEnable run first, it would have found no level and counted to 0.
    auto& counter = reward->AddComponent<RewardCountUp>();
    counter.Level = &level;
    counter.Total = &total;
    counter.Breakdown = &breakdown;
}

// Builds the pause dialog and the question asked before leaving. The exit dialog is created second
// so that it draws over the pause dialog, which stays open underneath: NO only hides the question
// and returns the player to the pause menu, while YES loads the main menu.
void BuildPauseAndExit(GameObject* canvas, LMC_GamePlay& level) {
    GameObject* exitWindow = nullptr;
    GameObject* pauseWindow = nullptr;
    auto* pause = Dialogue("PauseDialogue", canvas, "PAUSED", {560.f, 500.f}, {600.f, 760.f}, &pauseWindow);
    auto* exit = Dialogue("ExitDialogue", canvas, "LEAVE?", {560.f, 400.f}, {600.f, 560.f}, &exitWindow);
    level.PauseDialogue = pause;
    level.ExitDialogue = exit;

    auto& resume = PillButton("ResumeButton", pauseWindow, "green", "RESUME",
                              RectLayout::At({0.5f, 0.f}, {0.f, 160.f}, {320.f, 96.f}),
                              RectLayout::At({0.5f, 0.f}, {0.f, 220.f}, {400.f, 110.f}));
    auto& restart = PillButton("RestartButton", pauseWindow, "yellow", "RESTART",
                               RectLayout::At({0.5f, 0.f}, {0.f, 270.f}, {320.f, 96.f}),
                               RectLayout::At({0.5f, 0.f}, {0.f, 350.f}, {400.f, 110.f}));
    auto& menu = PillButton("MenuButton", pauseWindow, "blue", "MENU",
                            RectLayout::At({0.5f, 0.f}, {0.f, 380.f}, {320.f, 96.f}),
                            RectLayout::At({0.5f, 0.f}, {0.f, 480.f}, {400.f, 110.f}));
    OnClick(resume, &level, [](LMC_GamePlay& l) { l.ResumeGame(); });
    OnClick(restart, &level, NextDuel);
    // Opening the question needs no call on the level, so this handler just shows the dialog and
    // the duel stays paused.
    menu.OnClick.Subscribe([e = engine::Handle<GameObject>(exit)] { engine::SetActive(e, true); });

    Label("Question", exitWindow, "Leave this duel?", 36.f,
          RectLayout::At({0.5f, 0.f}, {0.f, 140.f}, {480.f, 60.f}),
          RectLayout::At({0.5f, 0.f}, {0.f, 180.f}, {520.f, 60.f}), Look::Ink)
        .OutlineWidth = 0.f;
    auto& yes = PillButton("YesButton", exitWindow, "red", "YES", RowLandscape(0, 2, -60.f), RowPortrait(1, -60.f));
    auto& no = PillButton("NoButton", exitWindow, "green", "NO", RowLandscape(1, 2, -60.f), RowPortrait(0, -60.f));
    OnClick(yes, &level, [](LMC_GamePlay& l) { l.LoadMainMenu(); });
    no.OnClick.Subscribe([e = engine::Handle<GameObject>(exit)] { engine::SetActive(e, false); });

    // Back here goes through ResumeGame, as the RESUME button does. Merely hiding the dialog would
    // leave the level paused with nothing on screen to resume it.
    pause->AddComponent<engine::BackKey>().OnBack = [h = engine::Handle<LMC_GamePlay>(&level)] {
        if (auto* l = h.Get()) l->ResumeGame();
    };
    HideOnBack(exit);
}

// One upgrade card's account of a purchase, read from the save every frame so it follows
// each buy: the value now, what the next purchase adds, the purchases made out of five, and
// MAX in place of the price once all five are bought.
class UpgradeCardView : public engine::Component {
    SD_COMPONENT(UpgradeCardView)
public:
    // Chooses which pair of save fields the card reads. BuildShop sets it from the card's index
    // before the card is first shown.
    enum Kind { Health, SlapPower } Upgrade = Health;
    engine::Handle<engine::Text> ValueText, StepText, CountText;
    engine::Handle<GameObject> PriceBg, MaxTag;

    void OnEnable() override { Refresh(); }
    void Update() override { Refresh(); }

private:
    // Polls the save instead of waiting for a purchase event, so a change from any source shows on
    // the next update. Without save data the card keeps what it last showed.
    void Refresh() {
        const auto* save = Halcyra::Loomcraft::SaveData::Instance.get();
        if (!save) return;
        const int value = Upgrade == Health ? save->PlayerHealth : save->SlapPower;
        const int bought = Upgrade == Health ? save->PlayerHealthPurchaseCounter : save->PlayerSlapPowerPurchaseCounter;
        // The test is "at least", so a stored counter above the limit still counts as exhausted.
        // The clamp below keeps the text in range: with a limit of five, a counter of 7 reads
        // "BOUGHT 5/5".
        const bool exhausted = bought >= ShopManager::PurchaseLimit;
        SetText(ValueText, std::to_string(value));
        // The step is the difference between the grown value and the present one, taken from
        // ShopManager's own Grow. If Grow turned 100 into 120, the line would read "+20 NEXT".
        SetText(StepText, exhausted ? "" : "+" + std::to_string(ShopManager::Grow(value) - value) + " NEXT");
        SetText(CountText, "BOUGHT " + std::to_string(std::clamp(bought, 0, ShopManager::PurchaseLimit)) + "/" +
                               std::to_string(ShopManager::PurchaseLimit));
        // The price is hidden here but not shown again by this view, whereas the MAX tag is
        // switched both ways. PriceBg is also one of ShopManager's fields.
        if (exhausted) engine::SetActive(PriceBg, false);
        engine::SetActive(MaxTag, exhausted);
    }
    static void SetText(const engine::Handle<engine::Text>& text, const std::string& value) {
        // Called on every update, so text is written only when it differs from what the label
        // already holds. A missing label is skipped.
        if (auto* t = text.Get(); t && t->GetText() != value) t->SetText(value);
    }
};

// Builds the upgrade shop as a dialog with its ShopManager on the dimmer object, and returns that
// object so the end dialogs' openers can show it. The manager's fields for labels, buttons and the
// notice are filled in along the way.
GameObject* BuildShop(GameObject* canvas) {
    GameObject* window = nullptr;
    auto* shop = Dialogue("UpgradeShop", canvas, "UPGRADES", {700.f, 540.f}, {640.f, 900.f}, &window);
    auto& manager = shop->AddComponent<ShopManager>();

    auto* coins = ui::Element("Coins", window, RectLayout::At({0.5f, 0.f}, {0.f, 120.f}, {260.f, 64.f}),
                              RectLayout::At({0.5f, 0.f}, {0.f, 130.f}, {280.f, 70.f}));
    ui::AddPanel(*coins, Look::Badge.WithAlpha(0.9f), 32.f);
    ui::AddImage(*ui::Element("Coin", coins, RectLayout::At({0.f, 0.5f}, {6.f, 0.f}, {56.f, 56.f}, {0.f, 0.5f})), "Art/UI/icon_coin")
        .RaycastTarget = false;
    manager.coinsText =
        &Label("CoinsText", coins, "0", 38.f,
               RectLayout::At({0.f, 0.5f}, {74.f, 0.f}, {170.f, 56.f}, {0.f, 0.5f}), std::nullopt, Gold);

    // Builds one upgrade card. The three handle parameters are references to the manager's own
    // fields and are assigned at the end, and buy is the manager method that the card's button
    // runs.
    auto row = [&](const std::string& name, const std::string& icon, const std::string& caption, int index,
                   engine::Handle<engine::Button>& button, engine::Handle<engine::Text>& price,
                   engine::Handle<GameObject>& priceBg, void (ShopManager::*buy)()) {
        auto* card =
            ui::Element(name + "Card", window,
                        RectLayout::At({0.5f, 0.f}, {index == 0 ? -160.f : 160.f, 300.f}, {280.f, 250.f}),
                        RectLayout::At({0.5f, 0.f}, {0.f, 330.f + index * 270.f}, {500.f, 240.f}));
        ui::AddPanel(*card, Look::Ink.WithAlpha(0.12f), 24.f);
        ui::AddImage(*ui::Element("Icon", card, RectLayout::At({0.f, 0.f}, {20.f, 16.f}, {80.f, 80.f}, {0.f, 0.f}),
                             RectLayout::At({0.f, 0.f}, {24.f, 20.f}, {84.f, 84.f}, {0.f, 0.f})), "Art/UI/icon_" + icon)
            .RaycastTarget = false;
        // What a purchase does: the value now, what the next one adds, how many of five are bought.
        auto& view = card->AddComponent<UpgradeCardView>();
        // The index decides the upgrade as well as the position: 0 is health and any other value
        // is slap power. A third card would need its own kind here and its own landscape position
        // above.
        view.Upgrade = index == 0 ? UpgradeCardView::Health : UpgradeCardView::SlapPower;
        auto small = [&](const std::string& label, float size, const RectLayout& landscape, const RectLayout& portrait) {
            auto& t = Label(label, card, "", size, landscape, portrait, Look::Ink);
            t.OutlineWidth = 0.f;
            t.Align = engine::TextAlign::Left;
            return &t;
        };
        auto& value = Label("ValueText", card, "", 36.f, RectLayout::At({0.f, 0.f}, {110.f, 10.f}, {150.f, 46.f}, {0.f, 0.f}),
                            RectLayout::At({0.f, 0.f}, {126.f, 16.f}, {200.f, 50.f}, {0.f, 0.f}), Gold);
        value.Align = engine::TextAlign::Left;
        view.ValueText = &value;
        view.StepText = small("StepText", 22.f, RectLayout::At({0.f, 0.f}, {110.f, 56.f}, {156.f, 26.f}, {0.f, 0.f}),
                              RectLayout::At({0.f, 0.f}, {126.f, 66.f}, {200.f, 28.f}, {0.f, 0.f}));
        view.CountText = small("CountText", 20.f, RectLayout::At({0.f, 0.f}, {110.f, 84.f}, {156.f, 24.f}, {0.f, 0.f}),
                               RectLayout::At({1.f, 0.f}, {-24.f, 24.f}, {150.f, 30.f}, {1.f, 0.f}));
        auto& b = PillButton(name + "Button", card, "green", caption,
                             RectLayout::At({0.5f, 1.f}, {0.f, -14.f}, {240.f, 84.f}, {0.5f, 1.f}),
                             RectLayout::At({0.5f, 1.f}, {110.f, -20.f}, {240.f, 84.f}, {0.5f, 1.f}));
        auto* bg = ui::Element("PriceBg", card,
                               RectLayout::At({0.5f, 0.f}, {0.f, 116.f}, {170.f, 44.f}, {0.5f, 0.f}),
                               RectLayout::At({0.5f, 0.f}, {-110.f, 120.f}, {190.f, 50.f}, {0.5f, 0.f}));
        ui::AddPanel(*bg, Look::Badge.WithAlpha(0.8f), 22.f);
        ui::AddImage(*ui::Element("Coin", bg, RectLayout::At({0.f, 0.5f}, {4.f, 0.f}, {38.f, 38.f}, {0.f, 0.5f})), "Art/UI/icon_coin")
            .RaycastTarget = false;
        auto& p =
            Label("PriceText", bg, "0", 30.f,
                  RectLayout::At({0.f, 0.5f}, {48.f, 0.f}, {116.f, 40.f}, {0.f, 0.5f}), std::nullopt, Gold);
        // Has the same place and size as the price in both orientations, so the one can stand in
        // for the other. It starts hidden, and the card's view shows it once the limit is reached.
        auto* max = ui::Element("MaxTag", card, RectLayout::At({0.5f, 0.f}, {0.f, 116.f}, {170.f, 44.f}, {0.5f, 0.f}),
                                RectLayout::At({0.5f, 0.f}, {-110.f, 120.f}, {190.f, 50.f}, {0.5f, 0.f}));
        ui::AddPanel(*max, Look::Green, 22.f);
        Label("Text", max, "MAX", 30.f, RectLayout::Stretch(4.f));
        max->SetActive(false);
        view.PriceBg = bg;
        view.MaxTag = max;
        button = &b;
        price = &p;
        priceBg = bg;
        // The manager's handle and the method pointer are captured by value, because the
        // parameters of row are gone by the time a click comes. The ->* operator calls the chosen
        // method on the manager.
        b.OnClick.Subscribe([m = engine::Handle<ShopManager>(&manager), buy] {
            if (auto* shopManager = m.Get()) (shopManager->*buy)();
        });
    };
    row("Health", "heart", "HEALTH", 0, manager.healthBtn, manager.healthPriceTxt, manager.healthTextBg,
        &ShopManager::PurchaseHealth);
    row("SlapPower", "fist", "POWER", 1, manager.slapPowerBtn, manager.slapPowerPriceTxt, manager.slapTextBg,
        &ShopManager::PurchaseSlapPower);

    auto& close = widgets::RoundButton(window, "CloseButton",
                                       RectLayout::At({1.f, 0.f}, {10.f, -10.f}, {80.f, 80.f}, {1.f, 0.f}),
                                       "Art/UI/icon_close");
    close.OnClick.Subscribe([s = engine::Handle<GameObject>(shop)] { engine::SetActive(s, false); });

    auto* notice = ui::Element("NotEnoughCoins", window,
                               RectLayout::At({0.5f, 1.f}, {0.f, 40.f}, {460.f, 70.f}, {0.5f, 1.f}),
                               RectLayout::At({0.5f, 1.f}, {0.f, 44.f}, {520.f, 76.f}, {0.5f, 1.f}));
    ui::AddPanel(*notice, Look::Red, 35.f);
    Label("Text", notice, "Not enough coins!", 34.f, RectLayout::Stretch(6.f));
    notice->AddComponent<DeActive>();
    notice->SetActive(false);
    manager.NotEmoughCoins = notice;
    // Back and the close button do the same thing: they hide the shop and leave the end dialog
    // that opened it as it was.
    HideOnBack(shop);
    return shop;
}

} // namespace

// Assembles the scene from the outside in: time scale and sound first, then the inactive panel
// with its settings, the canvas and its dialogs, the arena, and finally the menus, which are given
// the panel and the choice of what opens first.
void BuildGamePlayScene(engine::Scene&) {
    // Starting the level panel stands in for the menu's panel switch, which resets the time scale.
    engine::Time::SetScale(Halcyra::Loomcraft::LMCSettings::GetDefaultTimeScale());
    // A run started in this scene did not pass the splash screen, which creates the sound controller.
    if (!Halcyra::Loomcraft::LMC_SFXController::Instance()) Halcyra::Loomcraft::Content::CreateSFXController();

    auto* panel = GameObject::Create(LevelPanelPath);
    panel->SetActive(false); // everything is wired before anything wakes
    auto& level = panel->AddComponent<LMC_GamePlay>();
    // The tuning values are copied while the panel is still inactive, so the controller has its
    // full setup before it wakes.
    level.DeactivateOnStart = Tuning::DeactivateOnStart;
    level.RandomSpawn = Tuning::RandomSpawn;
    level.EnableStartCounter = Tuning::EnableStartCounter;
    level.EnableScoring = Tuning::EnableScoring;
    level.EnableSublevelSystem = Tuning::EnableSublevelSystem;
    level.TotalSubLevels = Tuning::TotalSubLevels;
    level.EnableRewardSystem = Tuning::EnableRewardSystem;
    // The braces fill the reward by position: type, base amount, whether the multiplier is on, and
    // the multiplier. Reordering the struct's fields would need the same change here.
    level.GameReward = {Tuning::RewardType, Tuning::RewardBaseAmount, Tuning::EnableRewardMultiplier,
                        Tuning::RewardMultiplier};
    level.EnableReviveSystem = Tuning::EnableReviveSystem;
    level.ReviveCountdown = Tuning::ReviveCountdown;
    level.RateCounter = Tuning::RateCounter;
    level.GameWinDelay = Tuning::GameWinDelay;
    level.GameLooseDelay = Tuning::GameLooseDelay;
    level.LevelWinCounter = Tuning::LevelWinCounter;
    level.LevelLooseCounter = Tuning::LevelLooseCounter;

    LevelUI ui;
    auto* canvasObject = GameObject::Create("LevelCanvas", panel);
    canvasObject->AddComponent<engine::RectTransform>().Layout = RectLayout::Stretch();
    auto& canvas = canvasObject->AddComponent<engine::Canvas>();
    // The canvas has one reference size for each orientation, matching the pairs of landscape and
    // portrait layouts used by the builders.
    canvas.ReferenceLandscape = {Tuning::LandscapeWidth, Tuning::LandscapeHeight};
    canvas.ReferencePortrait = {Tuning::PortraitWidth, Tuning::PortraitHeight};
    canvas.SortOrder = DrawLayer::PanelCanvas;
    ui.Canvas = canvasObject;

    // In drawing order: later siblings draw over earlier ones and take taps first.
    BuildHud(canvasObject, level, ui);
    auto& winShop = BuildWinDialogue(canvasObject, level);
    auto& looseShop = BuildLooseDialogue(canvasObject, level);
    BuildRewardPanel(canvasObject, level);
    auto* shop = BuildShop(canvasObject);
    // Completes the two openers now that the shop exists. Creating the shop first would have
    // avoided this step, but the dialogs would then draw over it and take its taps.
    winShop.obj = shop;
    looseShop.obj = shop;
    BuildPauseAndExit(canvasObject, level);
    // The key handler goes on the level panel itself, so it belongs to the duel as a whole and not
    // to one dialog.
    PauseOnBack(*panel, level);

    // ui.Arena must already hold the health sliders and slap controls from BuildHud, since this
    // call passes them on. The result lists what was built, and the lines below copy it into the
    // controller's own fields before the panel can wake.
    const Arena arena = BuildArena(*panel, ui.Arena);
    // The inner braces build a list entry around each player, whereas the skins and crowds below
    // are added as they are.
    for (auto* player : arena.Players) level.Players.push_back({player});
    for (auto* skin : arena.AiSkins) level.AiSkins.push_back(skin);
    level.AiController = arena.AiController;
    level.EnvPos = arena.EnvPos;
    for (auto* crowd : arena.Crowds) level.Crowds.push_back(crowd);
    level.EnvObj = arena.EnvObj;

    // The main menu shows first and its play control starts the level panel; after "Next" or
    // "Retry" the next duel starts at once.
    BuildMenuPanels(panel, std::exchange(NextBuildOpensOnLevelPanel, false));
}

} // namespace slapduel
