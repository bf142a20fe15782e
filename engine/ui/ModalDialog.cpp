#include "engine/ui/ModalDialog.h"

#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/scene/Resources.h"
#include "engine/storage/FileSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <algorithm>

namespace engine {
namespace {

bool SpriteExists(const std::string& sprite) {
    return !sprite.empty() && FileSystem::Exists(Resources::FullPath(sprite, ".png"));
}

GameObject* Element(const std::string& name, GameObject* parent, RectLayout layout,
                    std::optional<RectLayout> portrait = std::nullopt) {
    auto* o = GameObject::Create(name, parent);
    auto& rt = o->AddComponent<RectTransform>();
    rt.Layout = layout;
    rt.PortraitLayout = portrait;
    return o;
}

} // namespace

GameObject* ModalDialog::Show(const ModalDialogDef& def, Completion done) {
    auto* root = GameObject::Create("ModalDialog");
    auto& canvas = root->AddComponent<Canvas>();
    canvas.SortOrder = def.SortOrder + OpenCount();
    auto& dialog = root->AddComponent<ModalDialog>();
    dialog.Def = def;
    if (dialog.Def.Buttons.empty()) dialog.Def.Buttons = {"OK"};
    dialog.Done = std::move(done);

    // The dimmer takes every tap, so nothing under the alert can be pressed.
    auto* dim = Element("Dim", root, RectLayout::Stretch());
    dim->AddComponent<Image>().Tint = def.DimColor;

    const int count = int(dialog.Def.Buttons.size());
    const float landscapeWidth = std::max(620.f, 40.f + 230.f * float(count));
    auto* panel = Element("Panel", root, RectLayout::At({0.5f, 0.5f}, {0, 0}, {landscapeWidth, 380}),
                          RectLayout::At({0.5f, 0.5f}, {0, 0}, {640, 520}));
    auto& panelImage = panel->AddComponent<Image>();
    panelImage.Tint = def.PanelTint;
    if (SpriteExists(def.PanelSprite)) {
        panelImage.Sprite = def.PanelSprite;
        panelImage.SliceBorder = def.PanelSlice;
    } else {
        panelImage.Tint = Color::Hex(0xfdf3dc);
        panelImage.CornerRadius = 28.f;
    }

    auto* title = Element("Title", panel, RectLayout::At({0.5f, 0.f}, {0, 40}, {-80, 64}, {0.5f, 0.f}));
    title->GetComponent<RectTransform>()->Layout.AnchorMin = {0.f, 0.f};
    title->GetComponent<RectTransform>()->Layout.AnchorMax = {1.f, 0.f};
    auto& titleText = title->AddComponent<Text>();
    titleText.Content = def.Title;
    titleText.FontSize = 44;
    titleText.Tint = def.TitleColor;

    RectLayout message;
    message.AnchorMin = {0.f, 0.f};
    message.AnchorMax = {1.f, 1.f};
    message.Pivot = {0.5f, 0.f};
    message.Position = {0, 110};
    message.Size = {-80, -250};
    auto* msg = Element("Message", panel, message);
    auto& msgText = msg->AddComponent<Text>();
    msgText.Content = def.Message;
    msgText.FontSize = 28;
    msgText.Bold = false;
    msgText.Wrap = true;
    msgText.Tint = def.MessageColor;

    RectLayout row;
    row.AnchorMin = {0.f, 1.f};
    row.AnchorMax = {1.f, 1.f};
    row.Pivot = {0.5f, 1.f};
    row.Position = {0, -32};
    row.Size = {-60, 96};
    auto* buttons = Element("Buttons", panel, row);
    const bool art = SpriteExists(def.ButtonSprite);
    for (int i = 0; i < count; ++i) {
        const std::string caption = dialog.Def.Buttons[i];
        RectLayout cell;
        cell.AnchorMin = {float(i) / float(count), 0.f};
        cell.AnchorMax = {float(i + 1) / float(count), 1.f};
        cell.Size = {-20, 0};
        auto* b = Element(caption, buttons, cell);
        auto& image = b->AddComponent<Image>();
        auto& button = b->AddComponent<Button>();
        if (art) {
            image.Sprite = def.ButtonSprite;
            image.SliceBorder = 48.f;
            if (SpriteExists(def.ButtonPressedSprite)) button.PressedSprite = def.ButtonPressedSprite;
        } else {
            image.Tint = Color::Hex(0x4caf50);
            image.CornerRadius = 24.f;
        }
        auto* label = Element("Label", b, RectLayout::Stretch());
        auto& text = label->AddComponent<Text>();
        text.Content = caption;
        text.FontSize = 32;
        text.Outline = Color::Rgba(0, 0, 0, 140);
        text.OutlineWidth = 2;
        Handle<ModalDialog> self(&dialog);
        button.OnClick.Subscribe([self, caption] {
            if (auto* d = self.Get()) d->Press(caption);
        });
    }
    return root;
}

int ModalDialog::OpenCount() {
    int n = 0;
    if (auto* world = World::TryCurrent())
        for (auto* d : world->FindObjectsOfType<ModalDialog>(true)) n += d->Answered ? 0 : 1;
    return n;
}

bool ModalDialog::Press(const std::string& caption) {
    if (Answered || std::find(Def.Buttons.begin(), Def.Buttons.end(), caption) == Def.Buttons.end()) return false;
    Answered = true;
    auto done = std::move(Done);
    GameObject::Destroy(&Owner());
    if (done) done(caption);
    return true;
}

} // namespace engine
