/*
 * Composes the game's shared controls from the engine's elements, images, panels and texts. The
 * builders create an element under the given parent, hang art and child elements on it, and return
 * the part a screen goes on to use, such as the button, the amount text or the panel. Label
 * supplies the text inside the larger widgets, so wrapping and outline are decided in one place.
 * Buttons and the coin badge size their insides from the landscape layout, even when a portrait
 * layout is passed along.
 */
#include "game/content/GameWidgets.h"
#include "game/content/GameButton.h"

#include "engine/object/GameObject.h"
#include "engine/scene/Resources.h"
#include "engine/storage/FileSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <algorithm>

namespace slapduel::widgets {
using engine::GameObject;
using engine::RectLayout;
using engine::Vec2;
namespace ui = engine::ui;

std::string PortraitVariant(const std::string& sprite) {
    const std::string portrait = sprite + "_portrait";
    // Only these two formats count: art stored under another extension is treated as having no
    // portrait picture. The name goes back without its extension, in the same form as the sprite
    // name that came in.
    for (const char* ext : {".png", ".jpg"})
        if (engine::FileSystem::Exists(engine::Resources::FullPath(portrait, ext))) return portrait;
    return {};
}

engine::Image& Backdrop(GameObject* parent, const std::string& sprite) {
    auto& image = ui::AddImage(*ui::Element("Background", parent, RectLayout::Stretch()), sprite);
    image.Cover = true;
    image.PortraitSprite = PortraitVariant(sprite);
    return image;
}

engine::Text& Label(GameObject* parent, const std::string& name, const RectLayout& layout, const std::string& text,
                    float size, engine::Color tint, bool outlined, std::optional<RectLayout> portrait) {
    auto& t = ui::AddText(*ui::Element(name, parent, layout, portrait), text, size, tint);
    t.Wrap = true;
    if (outlined) {
        t.Outline = Look::Outline;
        // The outline steps up with the letters; a size exactly at the threshold already gets the
        // large width.
        t.OutlineWidth = size >= Look::LargeLetters ? Look::LargeOutlineWidth : Look::OutlineWidth;
    }
    return t;
}

engine::Button& PillButton(GameObject* parent, const std::string& name, const RectLayout& layout,
                           const std::string& color, const std::string& caption, const std::string& icon,
                           std::optional<RectLayout> portrait, float fontSize) {
    GameObject* go = ui::Element(name, parent, layout, portrait);
    auto& button = AddGameButton(*go, color, Look::PillSlice);
    if (icon.empty()) {
        Label(go, "Label", RectLayout::At({0.5f, 0.5f}, {0.f, -4.f}, {layout.Size.X - 24.f, layout.Size.Y - 16.f}), caption,
              fontSize);
    } else {
        // The icon takes 62% of the pill's height, capped at 76: a 96-high pill gets about 59.5, a
        // 124-high one would get 76.9 and stops at 76.
        const float iconSize = std::min(layout.Size.Y * 0.62f, 76.f);
        // The offset places the icon's centre, so its left edge is always 22 from the pill's. The
        // caption starts 8 after the icon and ends 18 before the right edge: on a 280 by 96 pill
        // it runs from about 89.5 to 262.
        GameObject* ic = ui::Element("Icon", go, RectLayout::At({0.f, 0.5f}, {22.f + iconSize / 2.f, -4.f}, {iconSize, iconSize}));
        ui::AddImage(*ic, icon).RaycastTarget = false;
        auto& label = Label(go, "Label",
                            RectLayout::At({0.f, 0.5f}, {30.f + iconSize, -4.f}, {layout.Size.X - iconSize - 48.f, layout.Size.Y - 16.f},
                                  {0.f, 0.5f}),
                            caption, fontSize);
        label.Align = engine::TextAlign::Center;
    }
    return button;
}

// The icon wins when both are given; the glyph is drawn only for an empty icon path, at half the
// button's height.
engine::Button& RoundButton(GameObject* parent, const std::string& name, const RectLayout& layout,
                            const std::string& icon, std::optional<RectLayout> portrait, const std::string& glyph) {
    GameObject* go = ui::Element(name, parent, layout, portrait);
    auto& button = AddGameButton(*go, "round");
    if (!icon.empty()) {
        GameObject* ic = ui::Element("Icon", go, RectLayout::At({0.5f, 0.5f}, {0.f, -3.f}, {layout.Size.X * 0.62f, layout.Size.Y * 0.62f}));
        ui::AddImage(*ic, icon).RaycastTarget = false;
    } else {
        Label(go, "Glyph", RectLayout::Stretch(), glyph, layout.Size.Y * 0.5f);
    }
    return button;
}

GameObject* TitledPanel(GameObject* parent, const std::string& name, const std::string& title, Vec2 size,
                        std::optional<Vec2> portraitSize) {
    std::optional<RectLayout> portrait;
    if (portraitSize) portrait = RectLayout::At({0.5f, 0.5f}, {0.f, 20.f}, *portraitSize);
    GameObject* panel = ui::Element(name, parent, RectLayout::At({0.5f, 0.5f}, {0.f, 20.f}, size), portrait);
    ui::AddImage(*panel, "Art/UI/panel", 56.f);
    // The landscape ribbon overhangs the panel by 20 a side until it reaches 720: a 600-wide panel
    // gets 640, one wider than 680 gets 720. The portrait ribbon is 140 narrower than its panel
    // but at least 480, so a 600-wide portrait panel gets 480, not 460.
    const float w = size.X + 40.f;
    std::optional<RectLayout> ribbonPortrait;
    // Narrower than the panel, as in landscape, so a close button on the panel's corner stays
    // clear of the ribbon.
    if (portraitSize)
        ribbonPortrait = RectLayout::At({0.5f, 0.f}, {0.f, -6.f}, {std::max(portraitSize->X - 140.f, 480.f), 120.f});
    GameObject* ribbon = ui::Element("Header", panel, RectLayout::At({0.5f, 0.f}, {0.f, -6.f}, {std::min(w, 720.f), 120.f}), ribbonPortrait);
    ui::AddImage(*ribbon, "Art/UI/panel_header");
    // The title box is 440 wide, which fits inside even the 480 ribbon; a longer title wraps.
    Label(ribbon, "Title", RectLayout::At({0.5f, 0.5f}, {0.f, -8.f}, {440.f, 70.f}), title, Look::PanelTitleSize);
    return panel;
}

engine::Text& CoinBadge(GameObject* parent, const std::string& name, const RectLayout& layout,
                        std::optional<RectLayout> portrait) {
    GameObject* badge = ui::Element(name, parent, layout, portrait);
    ui::AddPanel(*badge, Look::Badge, layout.Size.Y / 2.f).RaycastTarget = false;
    // The coin is 8 larger than the badge is high and centred half a height in, so it sticks out
    // by 4 at the left, top and bottom. At 230 by 64 the coin spans -4 to 68 and the amount 78 to
    // 216.
    GameObject* coin = ui::Element("Coin", badge, RectLayout::At({0.f, 0.5f}, {layout.Size.Y / 2.f, 0.f}, {layout.Size.Y + 8.f, layout.Size.Y + 8.f}));
    ui::AddImage(*coin, "Art/UI/icon_coin").RaycastTarget = false;
    auto& amount = Label(badge, "Amount", RectLayout::At({0.f, 0.5f}, {layout.Size.Y + 14.f, -2.f}, {layout.Size.X - layout.Size.Y - 28.f, layout.Size.Y}, {0.f, 0.5f}),
                         "0", layout.Size.Y * 0.56f, Look::Gold);
    amount.Align = engine::TextAlign::Left;
    return amount;
}

GameObject* Dimmer(GameObject* parent, const std::string& name, int alpha) {
    GameObject* dim = ui::Element(name, parent, RectLayout::Stretch());
    // The alpha comes in as 0 to 255 and is scaled to 0 to 1, so the default 170 gives about 0.67.
    // The panel stays a raycast target, unlike the badge's, as it has to catch the taps.
    ui::AddPanel(*dim, Look::Dim.WithAlpha(float(alpha) / 255.f));
    return dim;
}

} // namespace slapduel::widgets
