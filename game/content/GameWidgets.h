#pragma once
// The game's own widgets, built from the engine's UI builder (engine/ui/UiBuild.h) in the
// game's look (GameLook.h), so every screen shares one look: cream panels with a ribbon title,
// pill buttons with pressed sprites, round icon buttons, a coin badge, outlined labels, a
// dimmer. Each element has a landscape layout and, where it differs, a portrait one.
#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBuild.h"
#include "game/content/GameLook.h"

#include <functional>
#include <optional>
#include <string>

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
} // namespace engine

namespace slapduel::widgets {

// The menus' full-screen backdrop under `parent`: it covers the screen without stretching
// (cropped evenly), and on a portrait screen shows the art's portrait picture when it has one.
engine::Image& Backdrop(engine::GameObject* parent, const std::string& sprite = "Art/UI/splash_background");
// "<sprite>_portrait" when the art has that picture, else empty.
std::string PortraitVariant(const std::string& sprite);
engine::Text& Label(engine::GameObject* parent, const std::string& name, const engine::RectLayout& layout,
                    const std::string& text, float size, engine::Color tint = Look::White, bool outlined = true,
                    std::optional<engine::RectLayout> portrait = std::nullopt);
// A pill button ("green", "blue", "yellow", "red", "purple") with an optional icon before its caption.
engine::Button& PillButton(engine::GameObject* parent, const std::string& name, const engine::RectLayout& layout,
                           const std::string& color, const std::string& caption, const std::string& icon = {},
                           std::optional<engine::RectLayout> portrait = std::nullopt,
                           float fontSize = Look::CaptionSize);
// A round button with an icon (a resource path) or a glyph.
engine::Button& RoundButton(engine::GameObject* parent, const std::string& name, const engine::RectLayout& layout,
                            const std::string& icon, std::optional<engine::RectLayout> portrait = std::nullopt,
                            const std::string& glyph = {});
// A cream panel with a ribbon title; returns the panel.
engine::GameObject* TitledPanel(engine::GameObject* parent, const std::string& name, const std::string& title,
                                engine::Vec2 size, std::optional<engine::Vec2> portraitSize = std::nullopt);
// A dark pill showing a coin and an amount; returns the amount text.
engine::Text& CoinBadge(engine::GameObject* parent, const std::string& name, const engine::RectLayout& layout,
                        std::optional<engine::RectLayout> portrait = std::nullopt);
// A full-screen dimmer that takes every tap under a dialog.
engine::GameObject* Dimmer(engine::GameObject* parent, const std::string& name, int alpha = 170);

// Calls a component's method when the button is clicked, for as long as the component lives.
template <typename T>
void Bind(engine::Button& button, T* target, void (T::*method)());

} // namespace slapduel::widgets

#include "engine/object/Object.h"
#include "engine/ui/Button.h"

template <typename T>
void slapduel::widgets::Bind(engine::Button& button, T* target, void (T::*method)()) {
    button.OnClick.Subscribe([handle = engine::Handle<T>(target), method] {
        if (T* t = handle.Get()) (t->*method)();
    });
}
