#pragma once
// A modal alert built from the UI widgets: a dimmed screen that takes every tap, a panel
// with a title, a message and one or more buttons. Pressing a button closes the alert and
// hands its caption to the completion callback. Used by the game's native-services alerts.
//
//   ModalDialog::Show({.Title = "Rate us", .Message = "Enjoying Slap Duel?",
//                      .Buttons = {"Later", "Rate"}}, [](const std::string& pressed) { ... });
//
// Objects: "ModalDialog" (root canvas) / "Panel" / "Title", "Message", "Buttons" / <caption>,
// so an input script taps "ModalDialog/Panel/Buttons/Rate".
#include "engine/core/Math.h"
#include "engine/object/Component.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

class GameObject;

struct ModalDialogDef {
    std::string Title;
    std::string Message;
    std::vector<std::string> Buttons{"OK"};
    // Looks: sprites are resource paths; missing ones fall back to plain rounded panels.
    std::string PanelSprite = "Art/UI/panel";
    float PanelSlice = 64.f;
    std::string ButtonSprite = "Art/UI/button_green";
    std::string ButtonPressedSprite = "Art/UI/button_green_pressed";
    Color PanelTint = Color::Rgba(255, 255, 255);
    Color TitleColor = Color::Hex(0x2a3a66);
    Color MessageColor = Color::Hex(0x3b3b4a);
    Color DimColor = Color::Rgba(0, 0, 0, 150);
    int SortOrder = 1000; // above the game's canvases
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
    const std::vector<std::string>& Captions() const { return Def.Buttons; }

private:
    ModalDialogDef Def;
    Completion Done;
    bool Answered = false;
};

} // namespace engine
