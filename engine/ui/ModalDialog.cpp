/*
 * Builds a modal alert as a tree of UI objects and reports the pressed caption once. Show copies
 * the definition into the dialog component, builds the panel and buttons in the plain or ribbon
 * look, and wires each button, and the back key where an answer is clear, to Press. Press and
 * Dismiss share the Answered flag: whichever comes first retires the root, and later calls do
 * nothing. Only Press runs the completion.
 */
#include "engine/ui/ModalDialog.h"

#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/scene/Resources.h"
#include "engine/storage/FileSystem.h"
#include "engine/ui/BackKey.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuild.h"

#include <algorithm>

namespace engine {
namespace {

// Sprite paths carry no extension, so the .png is added here before the lookup.
bool SpriteExists(const std::string& sprite) {
    return !sprite.empty() && FileSystem::Exists(Resources::FullPath(sprite, ".png"));
}

// Exact, case-sensitive match: a translated caption or "cancel" does not count as backing out.
bool IsBackOut(const std::string& caption) {
    return caption == "Cancel" || caption == "Close" || caption == "Not Now" || caption == "No";
}

// The plain look: the title inside a panel that widens with the buttons, which share the row.
GameObject* PlainPanel(const ModalDialogDef& def, GameObject* root) {
    const int count = int(def.Buttons.size());
    // Two buttons need 40 + 460 = 500, so the 620 minimum holds; three need 730 and widen the
    // panel. The portrait layout stays 640 wide whatever the count.
    const float landscapeWidth = std::max(620.f, 40.f + 230.f * float(count));
    auto* panel = ui::Element("Panel", root, RectLayout::At({0.5f, 0.5f}, {0, 0}, {landscapeWidth, 380}),
                              RectLayout::At({0.5f, 0.5f}, {0, 0}, {640, 520}));
    auto& panelImage = panel->AddComponent<Image>();
    panelImage.Tint = def.PanelTint;
    if (SpriteExists(def.PanelSprite)) {
        panelImage.Sprite = def.PanelSprite;
        panelImage.SliceBorder = def.PanelSlice;
    } else {
        // Replaces the PanelTint set above, which is meant to multiply a sprite rather than colour
        // a bare rectangle.
        panelImage.Tint = Color::Hex(0xfdf3dc);
        panelImage.CornerRadius = 28.f;
    }

    auto* title = ui::Element("Title", panel, RectLayout::At({0.5f, 0.f}, {0, 40}, {-80, 64}, {0.5f, 0.f}));
    // Widening the anchors to the panel's full width turns the -80 into a margin: a 620 panel
    // gives a 540 title, and portrait's 640 gives 560.
    title->GetComponent<RectTransform>()->Layout.AnchorMin = {0.f, 0.f};
    title->GetComponent<RectTransform>()->Layout.AnchorMax = {1.f, 0.f};
    ui::AddText(*title, def.Title, 44, def.TitleColor);

    if (!def.Message.empty()) {
        RectLayout message;
        message.AnchorMin = {0.f, 0.f};
        message.AnchorMax = {1.f, 1.f};
        message.Pivot = {0.5f, 0.f};
        message.Position = {0, 110};
        // In the 380 high panel the message runs from 110 to 380 - 250 + 110 = 240, between the
        // title's end at 104 and the button row's top at 252. Change these offsets together with
        // PlainRow.
        message.Size = {-80, -250};
        auto& msgText = ui::AddText(*ui::Element("Message", panel, message), def.Message, 28, def.MessageColor);
        msgText.Bold = false;
        msgText.Wrap = true;
    }
    return panel;
}

RectLayout PlainRow() {
    RectLayout row;
    row.AnchorMin = {0.f, 1.f};
    row.AnchorMax = {1.f, 1.f};
    row.Pivot = {0.5f, 1.f};
    row.Position = {0, -32};
    row.Size = {-60, 96};
    return row;
}

GameObject* PlainButton(const ModalDialogDef& def, GameObject* buttons, int i) {
    const int count = int(def.Buttons.size());
    const std::string& caption = def.Buttons[std::size_t(i)];
    RectLayout cell;
    // Each button gets an equal share of the row less 20 pixels: two in a 560 row take 280 each
    // and are drawn 260 wide, with 20 between them.
    cell.AnchorMin = {float(i) / float(count), 0.f};
    cell.AnchorMax = {float(i + 1) / float(count), 1.f};
    cell.Size = {-20, 0};
    auto* b = ui::Element(ButtonObjectName(caption), buttons, cell);
    auto& image = b->AddComponent<Image>();
    auto& button = b->AddComponent<Button>();
    if (SpriteExists(def.ButtonSprite)) {
        image.Sprite = def.ButtonSprite;
        image.SliceBorder = 48.f;
        // When the pressed sprite is missing the field stays empty, and the button darkens its
        // tint while held.
        if (SpriteExists(def.ButtonPressedSprite)) button.PressedSprite = def.ButtonPressedSprite;
    } else {
        image.Tint = Color::Hex(0x4caf50);
        image.CornerRadius = 24.f;
    }
    auto& text = ui::AddText(*ui::Element("Label", b, RectLayout::Stretch()), caption, 32);
    text.Outline = Color::Rgba(0, 0, 0, 140);
    text.OutlineWidth = 2;
    return b;
}

// The ribbon look: a panel of a set size with the title on a ribbon across its top.
GameObject* RibbonPanel(const ModalDialogDef& def, GameObject* root) {
    const Vec2 size = def.PanelSize;
    auto* panel = ui::Element("Panel", root, RectLayout::At({0.5f, 0.5f}, {0.f, 20.f}, size));
    ui::AddImage(*panel, def.PanelSprite, def.PanelSlice).Tint = def.PanelTint;
    // The ribbon is 40 wider than the panel, so it sticks out 20 on each side. Its centre lies 6
    // above the panel's top edge, so it covers the panel's first 54 pixels.
    auto* ribbon = ui::Element("Header", panel, RectLayout::At({0.5f, 0.f}, {0.f, -6.f}, {size.X + 40.f, 120.f}));
    ui::AddImage(*ribbon, def.RibbonSprite);
    auto& title = ui::AddText(*ui::Element("Title", ribbon, RectLayout::At({0.5f, 0.5f}, {0.f, -8.f}, {size.X - 80.f, 70.f})),
                              def.Title, 38.f, def.TitleColor);
    title.Wrap = true;
    title.Outline = def.OutlineColor;
    title.OutlineWidth = 3.f;
    if (!def.Message.empty()) {
        // With the default 400 high panel this spans 115 to 265, just above the button row, which
        // starts at 272. A smaller PanelSize brings the two together.
        auto& message = ui::AddText(*ui::Element("Message", panel, RectLayout::At({0.5f, 0.5f}, {0.f, -10.f}, {560.f, 150.f})),
                                    def.Message, 30.f, def.MessageColor);
        message.Bold = false;
        message.Wrap = true;
    }
    return panel;
}

// A pill in a centred row: green for going ahead, red for backing out.
GameObject* RibbonButton(const ModalDialogDef& def, GameObject* buttons, int i) {
    const int count = int(def.Buttons.size());
    const std::string& caption = def.Buttons[std::size_t(i)];
    const float spacing = 250.f;
    // Centres the row on its middle: two buttons sit at -125 and 125, leaving 30 between the 220
    // wide pills.
    const float first = -spacing * float(count - 1) / 2.f;
    // The first button keeps the main sprite whatever its caption, so a lone "Close" is not drawn
    // as backing out.
    const bool backOut = i > 0 && IsBackOut(caption);
    auto* b = ui::Element(ButtonObjectName(caption), buttons,
                          RectLayout::At({0.5f, 0.5f}, {first + spacing * float(i), 0.f}, {220.f, 92.f}));
    ui::AddImage(*b, backOut ? def.BackOutSprite : def.ButtonSprite, 40.f);
    // The backing-out pressed sprite is found by name alone, so a custom BackOutSprite needs a
    // matching "_pressed" one.
    b->AddComponent<Button>().PressedSprite = backOut ? def.BackOutSprite + "_pressed" : def.ButtonPressedSprite;
    auto& label = ui::AddText(*ui::Element("Label", b, RectLayout::Stretch()), caption, 34.f, Color::Hex(0xffffff));
    label.Wrap = true;
    label.Outline = def.OutlineColor;
    label.OutlineWidth = 2.f;
    return b;
}

} // namespace

// Input scripts and object lookups depend on this form. Captions that differ only in spaces get
// the same name.
std::string ButtonObjectName(const std::string& caption) {
    std::string name;
    for (char ch : caption)
        if (ch != ' ') name += ch;
    return name;
}

GameObject* ModalDialog::Show(const ModalDialogDef& def, Completion done) {
    GameObject* root = nullptr;
    if (def.Parent) {
        root = ui::Element(def.RootName, def.Parent, RectLayout::Stretch());
    } else {
        root = GameObject::Create(def.RootName);
        // Counted before this dialog's component is added, so a new alert draws over the open
        // ones: with two open and the default order it gets 1002.
        root->AddComponent<Canvas>().SortOrder = def.SortOrder + OpenCount();
    }
    auto& dialog = root->AddComponent<ModalDialog>();
    dialog.Def = def;
    dialog.Def.Parent = nullptr; // not kept: it may go before the dialog does
    // An empty list would leave an alert that no button could close.
    if (dialog.Def.Buttons.empty()) dialog.Def.Buttons = {"OK"};
    dialog.Done = std::move(done);
    // Build from the stored copy from here on, since it has the default button filled in and def
    // may not.
    const ModalDialogDef& d = dialog.Def;

    // The dimmer takes every tap, so nothing under the alert can be pressed.
    ui::Element("Dim", root, RectLayout::Stretch())->AddComponent<Image>().Tint = d.DimColor;

    const bool ribbon = !d.RibbonSprite.empty();
    GameObject* panel = ribbon ? RibbonPanel(d, root) : PlainPanel(d, root);
    dialog.PanelPart = panel;
    auto* buttons = ui::Element("Buttons", panel,
                                ribbon ? RectLayout::At({0.5f, 1.f}, {0.f, d.ButtonRowOffset}, {600.f, 100.f}) : PlainRow());
    for (int i = 0; i < int(d.Buttons.size()); ++i) {
        GameObject* b = ribbon ? RibbonButton(d, buttons, i) : PlainButton(d, buttons, i);
        // The click holds a handle, not a pointer, so one that arrives after the dialog is gone
        // finds nothing and does nothing.
        Handle<ModalDialog> self(&dialog);
        b->GetComponent<Button>()->OnClick.Subscribe([self, caption = d.Buttons[std::size_t(i)]] {
            if (auto* open = self.Get()) open->Press(caption);
        });
    }

    // The back key answers with the backing-out button, or the only one there is. A choice
    // between buttons none of which backs out waits for a tap, but still takes the press so
    // nothing under the alert answers it.
    std::string back;
    // Starts at the second button, as the ribbon's colouring does, and the first match wins: "OK",
    // "Cancel", "Close" answers with "Cancel".
    for (std::size_t i = 1; i < d.Buttons.size() && back.empty(); ++i)
        if (IsBackOut(d.Buttons[i])) back = d.Buttons[i];
    if (back.empty() && d.Buttons.size() == 1) back = d.Buttons.front();
    auto& backKey = root->AddComponent<BackKey>();
    if (!back.empty())
        backKey.OnBack = [self = Handle<ModalDialog>(&dialog), back] {
            if (auto* open = self.Get()) open->Press(back);
        };
    return root;
}

// An answered dialog may still be found in the world, so the flag decides, not its presence.
int ModalDialog::OpenCount() {
    int n = 0;
    for (auto* d : World::Current().FindObjectsOfType<ModalDialog>(true)) n += d->Answered ? 0 : 1;
    return n;
}

bool ModalDialog::Press(const std::string& caption) {
    // Returns false both for an unknown caption and for a dialog already answered, so a double tap
    // cannot report twice.
    if (Answered || std::find(Def.Buttons.begin(), Def.Buttons.end(), caption) == Def.Buttons.end()) return false;
    Answered = true;
    // Taken out before the root is retired, so the call below does not rely on the component's own
    // field. Answered is already set by then, so an alert opened from the callback does not count
    // this one in its sort order.
    auto done = std::move(Done);
    Done = {};
    ui::Retire(Owner());
    if (done) done(caption);
    return true;
}

void ModalDialog::Dismiss() {
    if (Answered) return;
    Answered = true;
    // Dropping the callback also frees whatever it captured.
    Done = {};
    ui::Retire(Owner());
}

} // namespace engine
