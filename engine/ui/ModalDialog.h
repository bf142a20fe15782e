#pragma once
// A modal alert built from the UI widgets: a dimmed screen that takes every tap, a panel
// with a title, a message and one or more buttons. Pressing a button closes the alert and
// hands its caption to the completion callback. The game's native-services alerts, share
// panel and rating dialog are built on it in the ribbon look. The back key (Escape) presses
// the backing-out button ("Cancel", "Close", ...) or the only button.
//
//   ModalDialog::Show({.Title = "Rate us", .Message = "Enjoying the game?",
//                      .Buttons = {"Later", "Rate"}}, [](const std::string& pressed) { ... });
//
// Objects: <RootName> ("ModalDialog": a root canvas, or a full-screen child of Parent) /
// "Panel" / "Title" (on "Header", the ribbon, in the ribbon look), "Message" (when there is
// one), "Buttons" / <caption without spaces>, so an input script taps
// "ModalDialog/Panel/Buttons/Rate" or ".../Buttons/NotNow" for "Not Now".
#include "engine/core/Math.h"
#include "engine/object/Component.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

class GameObject;

struct ModalDialogDef {
    std::string Title;
    std::string Message; // empty: no message (the caller may put its own content on the panel)
    std::vector<std::string> Buttons{"OK"};
    // Where it lives: by default a canvas of its own at the root of the active scene; with a
    // parent (a laid-out object on a canvas), a full-screen child of it under RootName.
    std::string RootName = "ModalDialog";
    GameObject* Parent = nullptr;
    // Looks: sprites are resource paths; in the plain look missing ones fall back to plain
    // rounded panels.
    std::string PanelSprite = "Art/UI/panel";
    float PanelSlice = 64.f;
    std::string ButtonSprite = "Art/UI/button_green";
    std::string ButtonPressedSprite = "Art/UI/button_green_pressed";
    Color PanelTint = Color::Rgba(255, 255, 255);
    Color TitleColor = Color::Hex(0x2a3a66);
    Color MessageColor = Color::Hex(0x3b3b4a);
    Color DimColor = Color::Rgba(0, 0, 0, 150);
    int SortOrder = 1000; // above the game's canvases (own canvas only)
    // The ribbon look, chosen by a ribbon sprite: the title in white on a ribbon across the
    // panel's top, a panel of a set size, and pill buttons in a centred row, green (the
    // button sprite) and red for backing out ("Cancel", "Close", "Not Now", "No" after the first).
    std::string RibbonSprite{};
    Vec2 PanelSize{640.f, 400.f};
    float ButtonRowOffset = -78.f; // the row's centre from the panel's bottom edge
    std::string BackOutSprite = "Art/UI/button_red"; // its pressed sprite adds "_pressed"
    Color OutlineColor = Color::Hex(0x2b1a0e);       // of the white title and captions
};

class ModalDialog : public Component {
    SD_COMPONENT(ModalDialog)
public:
    using Completion = std::function<void(const std::string& pressedCaption)>;

    // Builds and shows the alert in the active scene; returns its root object.
    static GameObject* Show(const ModalDialogDef& def, Completion done = {});
    // Open alerts (not yet answered).
    static int OpenCount();

    // Closes as if the button with this caption was pressed; false when there is none.
    bool Press(const std::string& caption);
    // Closes without an answer (the completion is not called).
    void Dismiss();
    const std::vector<std::string>& Captions() const { return Def.Buttons; }
    // The panel the dialog's parts sit on, for a caller that adds parts of its own.
    GameObject* Panel() const { return PanelPart.Get(); }

private:
    ModalDialogDef Def;
    Completion Done;
    bool Answered = false;
    Handle<GameObject> PanelPart;
};

// A button's object name: its caption without spaces ("Not Now" -> "NotNow").
std::string ButtonObjectName(const std::string& caption);

} // namespace engine
