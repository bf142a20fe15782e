/*
 * Fills one scene with sample drawing and UI objects, their values written out in place.
 * Registration only stores a callback; when it runs, BuildWorld makes the camera, backdrop, shapes
 * and heads, and BuildCanvas then makes the widgets. The two halves share no objects, only the
 * colours in Demo and constants such as the draw layers. What acts later is a handful of event
 * handlers, which outlive the build functions and so hold handles and a shared counter instead of
 * references to locals.
 */
#include "game/content/EngineDemoScene.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/ModalDialog.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiBuild.h"
#include "engine/video/VideoPlayer.h"
#include "game/content/DrawLayers.h"
#include "game/content/GameLook.h"

#include <string>

namespace slapduel {
namespace {

using namespace engine;

// The demo's own colours for the shapes it shows; letters and edges are drawn in the game's look.
namespace Demo {
constexpr Color Background = Color::Hex(0x1d2b53);
constexpr Color Floor = Color::Hex(0x3d6b45);
constexpr Color Red = Color::Hex(0xe53935);
constexpr Color Yellow = Color::Hex(0xffd54f);
constexpr Color Blue = Color::Hex(0x42a5f5);
constexpr Color Cream = Color::Hex(0xfdf3dc);
constexpr float OrthographicSize = 5.f; // 10 world units from bottom to top
} // namespace Demo

// The world: shapes, sprites and particles under the main camera (y up, world units).
void BuildWorld() {
    auto* cam = GameObject::Create("Main Camera");
    auto& camera = cam->AddComponent<Camera>();
    // Half the height of the view: 5 shows y from -5 to 5. A 16:9 window is then about 17.8 units
    // wide, the width given to the backdrop and the floor, so a change here needs those sizes
    // changed too.
    camera.OrthographicSize = Demo::OrthographicSize;
    camera.Background = Demo::Background;

    auto* stage = GameObject::Create("Stage");
    stage->AddComponent<SpriteRenderer>().Sprite = "Art/Stages/stage_0_background";
    auto& bg = *stage->GetComponent<SpriteRenderer>();
    bg.Size = {17.8f, 10.f};
    bg.SortingOrder = DrawLayer::DemoStage;
    // Alpha 110 of 255 is about 43%, so the camera's background colour shows through the picture.
    bg.Tint = Color::Rgba(255, 255, 255, 110);

    auto* floor = GameObject::Create("Floor");
    // One unit high and centred on -4.5, the strip covers y from -5 to -4, the bottom edge of the
    // view.
    floor->Local.LocalPosition = {0.f, -4.5f};
    auto& f = floor->AddComponent<ShapeRenderer>();
    f.Size = {17.8f, 1.f};
    f.Fill = Demo::Floor;
    f.SortingOrder = DrawLayer::DemoFloor;

    // One of each shape: rectangle, rounded rectangle (rotated), ellipse with outline.
    auto* shapes = GameObject::Create("Shapes");
    // The parent places the whole row. Its children add their own offsets, so the three shapes
    // stand at x -7.6, -5.8 and -4.0, and moving the row means changing only this line.
    shapes->Local.LocalPosition = {-7.6f, -2.8f};
    auto* square = GameObject::Create("Rectangle", shapes);
    auto& sq = square->AddComponent<ShapeRenderer>();
    sq.Size = {1.2f, 1.2f};
    sq.Fill = Demo::Red;
    auto* rounded = GameObject::Create("RoundedRectangle", shapes);
    rounded->Local.LocalPosition = {1.8f, 0.f};
    // The turn is set on this child and not on the parent, so the other two shapes stay level.
    rounded->Local.LocalRotation = 20.f;
    auto& rr = rounded->AddComponent<ShapeRenderer>();
    rr.Shape = ShapeKind::RoundedRectangle;
    rr.Size = {1.4f, 1.0f};
    rr.CornerRadius = 0.3f;
    rr.Fill = Demo::Yellow;
    rr.Outline = Look::Outline;
    // Outline widths of world shapes are in world units like their sizes, unlike the canvas
    // outlines further down, which are in canvas pixels.
    rr.OutlineWidth = 0.06f;
    auto* ellipse = GameObject::Create("Ellipse", shapes);
    ellipse->Local.LocalPosition = {3.6f, 0.f};
    auto& el = ellipse->AddComponent<ShapeRenderer>();
    el.Shape = ShapeKind::Ellipse;
    el.Size = {1.4f, 1.0f};
    el.Fill = Demo::Blue;
    el.Outline = Color::Rgba(255, 255, 255);
    el.OutlineWidth = 0.08f;

    // Sprites: a head as drawn, mirrored, and turned; SortingOrder puts the last one on top.
    const char* head = "Art/Characters/Brawler/head_idle";
    // One row per head, holding just what differs between them; the sprite and the size are the
    // same for all and are set in the loop.
    struct Pose { const char* Name; Vec2 At; float Turn; bool Flip; int Order; };
    const Pose poses[] = {{"Head", {5.4f, -2.8f}, 0.f, false, DrawLayer::DemoSprite},
                          {"HeadFlipped", {6.8f, -2.8f}, 0.f, true, DrawLayer::DemoSprite},
                          {"HeadTurned", {8.1f, -2.6f}, -25.f, false, DrawLayer::DemoSpriteOnTop}};
    for (const auto& p : poses) {
        auto* o = GameObject::Create(p.Name);
        o->Local.LocalPosition = p.At;
        o->Local.LocalRotation = p.Turn;
        auto& s = o->AddComponent<SpriteRenderer>();
        s.Sprite = head;
        s.Size = {1.75f, 1.75f}; // the head image with its room around it: the head itself about 1.4 wide
        s.FlipX = p.Flip;
        // The last two heads stand 1.3 units apart but their images are 1.75 wide, so they
        // overlap. The higher order of the turned head settles which one covers the other.
        s.SortingOrder = p.Order;
    }

}

// The UI: every widget, laid out for landscape with a portrait variant where it matters.
void BuildCanvas() {
    // Positions on this canvas are in canvas pixels with y down, from an anchor where 0 is the
    // left or top and 1 the right or bottom. An element given a second layout uses that one in
    // portrait.
    auto* root = GameObject::Create("DemoCanvas");
    root->AddComponent<Canvas>();

    // One layout serves both orientations: the title takes y 16 to 86 and so ends above the
    // panels, which start at 110.
    auto* title = ui::Element("Title", root, RectLayout::At({0.5f, 0.f}, {0, 16}, {900, 70}, {0.5f, 0.f}));
    auto& t = ui::AddText(*title, "Engine demo", 56, Demo::Yellow);
    t.Outline = Look::Outline;
    t.OutlineWidth = 4;

    // Left column: a nine-sliced panel holding the buttons.
    auto* panel = ui::Element("Panel", root, RectLayout::At({0.f, 0.f}, {30, 110}, {400, 400}, {0.f, 0.f}),
                              RectLayout::At({0.5f, 0.f}, {0, 110}, {640, 400}, {0.5f, 0.f}));
    auto& panelImage = panel->AddComponent<Image>();
    panelImage.Sprite = "Art/UI/panel";
    // Keeps the 64 pixels at each edge of the sprite unstretched, so the corners hold their shape
    // when the panel goes from 400 wide to 640 in portrait.
    panelImage.SliceBorder = 64;

    // The panel's children are stacked by hand from its top: count 36 to 76, Play 96 to 196,
    // locked button 210 to 290, alert 300 to 372, within a height of 400. A taller row means
    // moving those below it.
    auto* clicks =
        ui::Element("ClickCount", panel, RectLayout::At({0.5f, 0.f}, {0, 36}, {340, 40}, {0.5f, 0.f}));
    ui::AddText(*clicks, "Clicks: 0", 28, Look::Ink);

    auto* play =
        ui::Element("PlayButton", panel, RectLayout::At({0.5f, 0.f}, {0, 96}, {300, 100}, {0.5f, 0.f}));
    auto& playImage = play->AddComponent<Image>();
    playImage.Sprite = "Art/UI/button_green";
    playImage.SliceBorder = 48;
    auto& playButton = play->AddComponent<Button>();
    playButton.PressedSprite = "Art/UI/button_green_pressed";
    auto& playLabel = ui::AddText(*ui::Element("Label", play, RectLayout::Stretch()), "Play", 40, Look::White);
    playLabel.Outline = Color::Rgba(0, 0, 0, 160);
    playLabel.OutlineWidth = 2;
    // The handler runs long after this function has returned, so the count lives on the heap and
    // the lambda shares ownership of it. Copies of the lambda would still raise the same number.
    auto counter = std::make_shared<int>(0);
    // A handle and not a pointer, because the label may be gone when a handler runs; Get is tested
    // for null before each use.
    Handle<Text> clickText(clicks->GetComponent<Text>());
    playButton.OnClick.Subscribe([counter, clickText] {
        ++*counter;
        if (auto* text = clickText.Get()) text->SetText("Clicks: " + std::to_string(*counter));
    });

    auto* locked =
        ui::Element("LockedButton", panel, RectLayout::At({0.5f, 0.f}, {0, 210}, {300, 80}, {0.5f, 0.f}));
    auto& lockedImage = locked->AddComponent<Image>();
    lockedImage.Sprite = "Art/UI/button_blue";
    lockedImage.SliceBorder = 40;
    // Only this flag makes the button differ in behaviour from the one above; its image and label
    // are built the same way.
    locked->AddComponent<Button>().Interactable = false;
    ui::AddText(*ui::Element("Label", locked, RectLayout::Stretch()), "Not interactable", 26, Look::White);

    auto* alert =
        ui::Element("AlertButton", panel, RectLayout::At({0.5f, 0.f}, {0, 300}, {300, 72}, {0.5f, 0.f}));
    auto& alertImage = alert->AddComponent<Image>();
    alertImage.Tint = Demo::Red;
    alertImage.CornerRadius = 22; // a plain rounded rectangle, no sprite
    auto& alertButton = alert->AddComponent<Button>();
    ui::AddText(*ui::Element("Label", alert, RectLayout::Stretch()), "Show alert", 28, Look::White);
    // Both this handler and the dialog's answer callback run later, so each takes its own copy of
    // the handle. The answer replaces the click count in the same label, but the count itself is
    // kept: after three clicks and an alert, the next click on Play writes "Clicks: 4".
    alertButton.OnClick.Subscribe([clickText] {
        ModalDialog::Show({.Title = "An alert", .Message = "Modal dialogs take every tap until answered.",
                           .Buttons = {"Later", "OK"}},
                          [clickText](const std::string& pressed) {
                              if (auto* text = clickText.Get()) text->SetText("Alert: " + pressed);
                          });
    });

    // Right column: toggle, slider, fills.
    auto* right =
        ui::Element("Controls", root, RectLayout::At({1.f, 0.f}, {-30, 110}, {420, 380}, {1.f, 0.f}),
                    RectLayout::At({0.5f, 0.f}, {0, 540}, {640, 420}, {0.5f, 0.f}));
    auto& rightImage = right->AddComponent<Image>();
    rightImage.Tint = Color::Rgba(0, 0, 0, 120);
    rightImage.CornerRadius = 18;
    // The backing is decoration, so it is kept out of pointer hits; the controls on it have images
    // of their own.
    rightImage.RaycastTarget = false;

    auto* toggle =
        ui::Element("SoundToggle", right, RectLayout::At({0.f, 0.f}, {24, 24}, {56, 56}, {0.f, 0.f}));
    auto& box = toggle->AddComponent<Image>();
    box.Tint = Demo::Cream;
    box.CornerRadius = 10;
    auto* check = ui::Element("Checkmark", toggle, RectLayout::Stretch(10));
    check->AddComponent<Image>().Tint = Color::Hex(0x43a047);
    auto& soundToggle = toggle->AddComponent<Toggle>();
    // The toggle is told which object is its tick before its starting value is set below.
    soundToggle.Checkmark = check;
    soundToggle.SetIsOnWithoutNotify(true);
    auto* toggleLabel =
        ui::Element("Label", right, RectLayout::At({0.f, 0.f}, {96, 24}, {300, 56}, {0.f, 0.f}));
    ui::AddText(*toggleLabel, "Sound", 30, Look::White).Align = TextAlign::Left;

    auto* slider =
        ui::Element("VolumeSlider", right, RectLayout::At({0.5f, 0.f}, {0, 110}, {360, 36}, {0.5f, 0.f}));
    auto& track = slider->AddComponent<Image>();
    track.Tint = Color::Hex(0x555a70);
    // Half the track's height of 36, which makes its ends round. The knob does the same with 22
    // for a size of 44 and becomes a circle.
    track.CornerRadius = 18;
    auto* fill = ui::Element("Fill", slider, RectLayout::Stretch());
    auto& fillImage = fill->AddComponent<Image>();
    fillImage.Tint = Demo::Blue;
    fillImage.Fill = FillMethod::Horizontal;
    // The fill lies over the whole track, so it must not take the pointer; a press then reaches
    // the image on the slider's own object.
    fillImage.RaycastTarget = false;
    auto* handle = ui::Element("Handle", slider, RectLayout::At({0.f, 0.5f}, {0, 0}, {44, 44}));
    auto& knob = handle->AddComponent<Image>();
    knob.Tint = Color::Rgba(255, 255, 255);
    knob.CornerRadius = 22;
    auto& s = slider->AddComponent<Slider>();
    s.FillPart = fill;
    s.HandlePart = handle;
    // The starting value is set without raising the change event, and before anything subscribes,
    // so the label beneath has to spell out the matching "Volume 25%" itself. Change the two
    // together.
    s.SetValueWithoutNotify(0.25f);
    auto* sliderValue =
        ui::Element("Value", right, RectLayout::At({0.5f, 0.f}, {0, 150}, {360, 34}, {0.5f, 0.f}));
    ui::AddText(*sliderValue, "Volume 25%", 24, Look::White);
    Handle<Text> sliderText(sliderValue->GetComponent<Text>());
    s.OnValueChanged.Subscribe([sliderText](float v) {
        // Adding 0.5 before the cut to int rounds to the nearest percent: 0.256 gives 26.1 and
        // shows 26%, where a bare cut would show 25%.
        if (auto* text = sliderText.Get()) text->SetText("Volume " + std::to_string(int(v * 100 + 0.5f)) + "%");
    });

    // A health bar: frame sprite with a horizontally filled bar inside.
    auto* bar =
        ui::Element("HealthBar", right, RectLayout::At({0.5f, 0.f}, {0, 200}, {360, 44}, {0.5f, 0.f}));
    auto& frame = bar->AddComponent<Image>();
    frame.Sprite = "Art/UI/bar_frame";
    frame.Tint = Color::Rgba(255, 255, 255);
    // The inset of 6 keeps the filled bar inside the rim of the frame sprite, which is drawn by
    // the parent.
    auto* barFill = ui::Element("Fill", bar, RectLayout::Stretch(6));
    auto& barImage = barFill->AddComponent<Image>();
    barImage.Sprite = "Art/UI/bar_fill_green";
    barImage.Fill = FillMethod::Horizontal;
    // Fill amounts run from 0 to 1 of the element's own rectangle, so the bar stays laid out at
    // full length and only 65% of it is drawn.
    barImage.FillAmount = 0.65f;

    // Vertical and radial fills, plain and with a sprite.
    auto* vertical =
        ui::Element("VerticalFill", right, RectLayout::At({0.f, 0.f}, {40, 250}, {50, 110}, {0.f, 0.f}));
    auto& vImage = vertical->AddComponent<Image>();
    vImage.Tint = Demo::Red;
    vImage.Fill = FillMethod::Vertical;
    // Half of a height of 110, so 55 pixels are drawn.
    vImage.FillAmount = 0.5f;
    auto* radial =
        ui::Element("RadialFill", right, RectLayout::At({0.f, 0.f}, {130, 250}, {110, 110}, {0.f, 0.f}));
    auto& rImage = radial->AddComponent<Image>();
    rImage.Tint = Demo::Yellow;
    rImage.Fill = FillMethod::Radial360;
    // A radial fill counts in parts of a full turn: 0.7 is 252 degrees here, and 0.4 on the coin
    // is 144.
    rImage.FillAmount = 0.7f;
    auto* coin =
        ui::Element("CoinCountdown", right, RectLayout::At({0.f, 0.f}, {270, 250}, {110, 110}, {0.f, 0.f}));
    auto& cImage = coin->AddComponent<Image>();
    cImage.Sprite = "Art/UI/icon_coin";
    cImage.Fill = FillMethod::Radial360;
    cImage.FillAmount = 0.4f;
    // Fits the coin into its square without stretching it, should the sprite not be square itself.
    cImage.PreserveAspect = true;

    // Middle: a video in a raw image, looping (the house-ad videos of the demo studio).
    auto* video = ui::Element("Video", root, RectLayout::At({0.5f, 0.f}, {0, 150}, {150, 267}, {0.5f, 0.f}),
                              RectLayout::At({0.5f, 0.f}, {0, 972}, {72, 128}, {0.5f, 0.f}));
    // The picture's surface sits on the same object as the player. Both layouts keep a 9:16 shape:
    // 150 by 267 in landscape, 72 by 128 in portrait, where the video starts at 972, just under
    // the controls that end at 960.
    video->AddComponent<RawImage>().Tint = Color::Rgba(255, 255, 255);
    auto& player = video->AddComponent<VideoPlayer>();
    player.RootFolder = Resources::FullPath("demo/files");
    // The file lies inside the root folder set above, so a move of the demo files has to change
    // both paths.
    player.Url = Resources::FullPath("demo/files/1022/pillowbrawl_video_v1.mp4");
    player.IsLooping = true;
    player.PlayOnAwake = true;

    // Bottom: wrapped text and a faded group.
    auto* note = ui::Element("Note", root, RectLayout::At({0.5f, 1.f}, {0, -20}, {640, 110}, {0.5f, 1.f}),
                             RectLayout::At({0.5f, 1.f}, {0, -20}, {660, 150}, {0.5f, 1.f}));
    auto& noteBack = note->AddComponent<Image>();
    noteBack.Tint = Color::Rgba(255, 255, 255, 230);
    noteBack.CornerRadius = 16;
    auto& group = note->AddComponent<CanvasGroup>();
    // The group's alpha fades the backing and the text together, whereas the alpha in the tint
    // above belongs to the backing alone. With both applied the backing comes to about 0.81
    // (230/255 times 0.9).
    group.Alpha = 0.9f;
    auto* noteText = ui::Element("Text", note, RectLayout::Stretch(14));
    auto& nt = ui::AddText(*noteText, "Sprites, shapes and particles are drawn from the scene; the UI on top. "
                               "Text is wrapped to its rectangle and drawn again only when it changes.", 22, Look::Ink);
    // Wrapping needs a bounded width, which the stretched rectangle gives: the note's own width
    // less the inset of 14 at each side.
    nt.Wrap = true;
    nt.Bold = false;
}

} // namespace

// Builds nothing by itself. The objects are made when the scene manager runs the callback, so
// registration has to come before the scene is asked for by name.
void RegisterEngineDemoScene(engine::SceneManager& scenes) {
    scenes.Register(EngineDemoSceneName, [](engine::Scene&) {
        BuildWorld();
        BuildCanvas();
    });
}

} // namespace slapduel
