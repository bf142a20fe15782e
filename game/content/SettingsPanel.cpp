/*
 * Builds the audio settings window as a tree of UI elements and connects it to one
 * LMC_GameSettings component. Small helpers make the volume rows and the wide buttons, each from a
 * landscape and a portrait layout. The panel is then switched off, and the component is added and
 * given the two sliders. Slider moves, both buttons and the back key reach it through copies of
 * one handle. The caller gets the panel inactive, under the parent it passed in.
 */
#include "game/content/SettingsPanel.h"

#include "engine/object/GameObject.h"
#include "engine/ui/BackKey.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuild.h"
#include "game/content/GameButton.h"
#include "game/content/GameWidgets.h"
#include "game/scenes/LMC_GameSettings.h"

#include <optional>
#include <string>

namespace Halcyra::Loomcraft::Content {
namespace {
using engine::Color;
using engine::GameObject;
using engine::RectLayout;
using engine::Vec2;
namespace ui = engine::ui;

using namespace slapduel::widgets;
namespace Look = slapduel::Look;

// Layouts measured from the window's top-left corner.
RectLayout TopLeft(Vec2 position, Vec2 size, Vec2 pivot = {0.5f, 0.5f}) {
    // With the default pivot the position is the element's centre; a pivot of {0, 0.5} makes x its
    // left edge, which the labels and landscape sliders use.
    return RectLayout::At({0.f, 0.f}, position, size, pivot);
}
// Here x counts from the window's middle, so -140 and 140 mirror each other.
RectLayout TopCentre(Vec2 position, Vec2 size) {
    return RectLayout::At({0.5f, 0.f}, position, size);
}

// Art on the window that takes no taps of its own.
engine::Image& Decoration(GameObject* object, const char* sprite) {
    // Keeps the image from catching a tap meant for the control it decorates.
    auto& image = ui::AddImage(*object, sprite);
    image.RaycastTarget = false;
    return image;
}

// Where one volume row's three pieces go in one orientation; a row needs two of these.
struct RowPlace {
    RectLayout Icon, Label, Slider;
};

// The name is a prefix: "Music" yields MusicIcon, MusicLabel and MusicSlider. Input scripts find
// the sliders by these names, so changing a prefix breaks their paths.
engine::Slider& VolumeRow(GameObject* window, const char* name, const char* icon, const char* text,
                          const RowPlace& land, const RowPlace& port) {
    const std::string base(name);
    Decoration(ui::Element((base + "Icon"), window, land.Icon, port.Icon), icon);
    Label(window, base + "Label", land.Label, text, Look::SettingLabelSize, Look::Ink, false, port.Label).Align =
        engine::TextAlign::Left;

    auto* sliderObject = ui::Element((base + "Slider"), window, land.Slider, port.Slider);
    // The frame stays a tap target, unlike the fill and the handle, so presses on the bar land on
    // the slider's own object.
    ui::AddImage(*sliderObject, "Art/UI/bar_frame", 20.f);
    auto& slider = sliderObject->AddComponent<engine::Slider>();
    slider.MinValue = 0.f;
    slider.MaxValue = 1.f;

    auto* fill = ui::Element("Fill", sliderObject, RectLayout::Stretch(6.f));
    auto& fillImage = Decoration(fill, "Art/UI/bar_fill_yellow");
    fillImage.Fill = engine::FillMethod::Horizontal;
    fillImage.SliceBorder = 16.f;
    // At 64 high on a bar of 48, the handle stands out 8 above and 8 below.
    auto* handle = ui::Element("Handle", sliderObject, RectLayout::At({0.f, 0.5f}, {0.f, 0.f}, {64.f, 64.f}));
    Decoration(handle, "Art/UI/button_round");
    slider.FillPart = fill;
    slider.HandlePart = handle;
    return slider;
}

// Makes a button from a colour name and centres a caption over it, inset by 8.
engine::Button& WideButton(GameObject* window, const char* name, const char* colour, const char* text,
                           RectLayout land, RectLayout port) {
    auto* object = ui::Element(name, window, land, port);
    auto& button = slapduel::AddGameButton(*object, colour);
    Label(object, "Label", RectLayout::Stretch(8.f), text, Look::DuelCaptionSize);
    return button;
}

} // namespace

GameObject* BuildSettingsPanel(GameObject* parent) {
    // The screen behind is dimmed and takes no taps while the panel is open.
    auto* panel = ui::Element(SettingsPanelName, parent, RectLayout::Stretch());
    ui::AddPanel(*panel, Look::Dim);

    // Upright the window is narrower but taller, since each slider moves to a line of its own
    // under its label.
    auto* window = ui::Element("Window", panel, RectLayout::At({0.5f, 0.5f}, {0.f, 20.f}, {720.f, 480.f}),
                               RectLayout::At({0.5f, 0.5f}, {0.f, 20.f}, {640.f, 700.f}));
    ui::AddImage(*window, "Art/UI/panel", 60.f);

    // Centred on the window's top edge, so half the ribbon, 65 of 130, rises above the window.
    auto* header = ui::Element("Header", window, TopCentre({0.f, 0.f}, {520.f, 130.f}),
                               TopCentre({0.f, 0.f}, {500.f, 125.f}));
    Decoration(header, "Art/UI/panel_header");
    Label(header, "Title", RectLayout::At({0.5f, 0.5f}, {0.f, -8.f}, {440.f, 80.f}), "SETTINGS", Look::DialogTitleSize);

    // Landscape columns: the label runs from 155 to 355 and the slider from there to 645 of 720.
    // The effects row repeats them 105 lower.
    const RowPlace musicLand{TopLeft({100.f, 170.f}, {80.f, 80.f}),
                             TopLeft({155.f, 170.f}, {200.f, 56.f}, {0.f, 0.5f}),
                             TopLeft({355.f, 170.f}, {290.f, 48.f}, {0.f, 0.5f})};
    // Upright the slider lies 80 below its label, 520 wide in a window of 640, which leaves 60 at
    // each side. The effects row follows 180 lower.
    const RowPlace musicPort{TopLeft({90.f, 165.f}, {80.f, 80.f}),
                             TopLeft({145.f, 165.f}, {400.f, 56.f}, {0.f, 0.5f}),
                             TopCentre({0.f, 245.f}, {520.f, 48.f})};
    const RowPlace sfxLand{TopLeft({100.f, 275.f}, {80.f, 80.f}),
                           TopLeft({155.f, 275.f}, {200.f, 56.f}, {0.f, 0.5f}),
                           TopLeft({355.f, 275.f}, {290.f, 48.f}, {0.f, 0.5f})};
    const RowPlace sfxPort{TopLeft({90.f, 345.f}, {80.f, 80.f}),
                           TopLeft({145.f, 345.f}, {400.f, 56.f}, {0.f, 0.5f}),
                           TopCentre({0.f, 425.f}, {520.f, 48.f})};
    auto& music = VolumeRow(window, "Music", "Art/UI/icon_music", "Music", musicLand, musicPort);
    auto& sfx = VolumeRow(window, "SFX", "Art/UI/icon_sound", "Effects", sfxLand, sfxPort);

    // Centres 280 apart with a width of 240 leave a gap of 40 between the buttons; upright the gap
    // is 30.
    auto& save = WideButton(window, "SaveButton", "green", "SAVE", TopCentre({-140.f, 395.f}, {240.f, 105.f}),
                            TopCentre({-135.f, 590.f}, {240.f, 110.f}));
    auto& discard =
        WideButton(window, "DiscardButton", "red", "DISCARD", TopCentre({140.f, 395.f}, {240.f, 105.f}),
                   TopCentre({135.f, 590.f}, {240.f, 110.f}));

    // The panel starts closed: its activation loads the saved values, as each opening does.
    panel->SetActive(false);
    // The sliders must be assigned before the panel is first opened, because activation loads the
    // saved volumes into them.
    auto& settings = panel->AddComponent<LMC_GameSettings>();
    settings.MusicSlider = &music;
    settings.SFXSlider = &sfx;
    // Each callback takes a copy and checks it when called, so an event arriving after the
    // component is gone does nothing.
    const engine::Handle<LMC_GameSettings> handle(&settings);
    // The new value is ignored, as the component holds the slider itself.
    music.OnValueChanged.Subscribe([handle](float) {
        if (auto* s = handle.Get()) s->SetMusicVolume();
    });
    sfx.OnValueChanged.Subscribe([handle](float) {
        if (auto* s = handle.Get()) s->SetSFXVolume();
    });
    save.OnClick.Subscribe([handle] {
        if (auto* s = handle.Get()) s->SaveSettings();
    });
    discard.OnClick.Subscribe([handle] {
        if (auto* s = handle.Get()) s->DiscardSettings();
    });
    // The back key backs out as the discard control does.
    panel->AddComponent<engine::BackKey>().OnBack = [handle] {
        if (auto* s = handle.Get()) s->DiscardSettings();
    };
    return panel;
}

} // namespace Halcyra::Loomcraft::Content
