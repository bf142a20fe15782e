#pragma once
// The widgets the menu screens are built from (splash, loading, main menu, character
// selection, coin store), so every screen shares one look: cream panels with a ribbon title,
// pill buttons with pressed sprites, round icon buttons, a coin badge. Each element has a
// landscape layout and, where it differs, a portrait one.
#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBuild.h"

#include <functional>
#include <optional>
#include <string>

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
} // namespace engine

namespace slapduel::menukit {

inline constexpr engine::Color Ink = engine::Color::Hex(0x4a2c17);
inline constexpr engine::Color White = engine::Color::Hex(0xffffff);
inline constexpr engine::Color Outline = engine::Color::Hex(0x2b1a0e);
inline constexpr engine::Color Gold = engine::Color::Hex(0xffd23f);

// Layouts and elements come from the engine's UI building helpers; these are their names here.
inline engine::RectLayout Place(engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 size,
                                engine::Vec2 pivot = {0.5f, 0.5f}) {
    return engine::RectLayout::At(anchor, position, size, pivot);
}
inline engine::RectLayout Fill(float inset = 0.f) {
    return engine::RectLayout::Stretch(inset);
}

// An element; `portrait` is its layout on a screen taller than wide.
inline engine::GameObject* Node(const std::string& name, engine::GameObject* parent,
                                const engine::RectLayout& layout,
                                std::optional<engine::RectLayout> portrait = std::nullopt) {
    return engine::ui::Element(name, parent, layout, std::move(portrait));
}
// A root panel with its own canvas (the scene's panels are switched as wholes).
inline engine::GameObject* CanvasRoot(const std::string& name, int sortOrder = 0) {
    return engine::ui::CanvasRoot(name, sortOrder);
}
inline engine::Image& Picture(engine::GameObject& go, const std::string& sprite, float slice = 0.f) {
    return engine::ui::AddImage(go, sprite, slice);
}
// The menus' full-screen backdrop under `parent`: it covers the screen without stretching
// (cropped evenly), and on a portrait screen shows the art's portrait picture when it has one.
engine::Image& Backdrop(engine::GameObject* parent, const std::string& sprite = "Art/UI/splash_background");
// "<sprite>_portrait" when the art has that picture, else empty.
std::string PortraitVariant(const std::string& sprite);
engine::Text& Label(engine::GameObject* parent, const std::string& name, const engine::RectLayout& layout,
                    const std::string& text, float size, engine::Color tint = White, bool outlined = true,
                    std::optional<engine::RectLayout> portrait = std::nullopt);
// A pill button ("green", "blue", "yellow", "red", "purple") with an optional icon before its caption.
engine::Button& PillButton(engine::GameObject* parent, const std::string& name, const engine::RectLayout& layout,
                           const std::string& color, const std::string& caption, const std::string& icon = {},
                           std::optional<engine::RectLayout> portrait = std::nullopt, float fontSize = 40.f);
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

} // namespace slapduel::menukit

#include "engine/object/Object.h"
#include "engine/ui/Button.h"

template <typename T>
void slapduel::menukit::Bind(engine::Button& button, T* target, void (T::*method)()) {
    button.OnClick.Subscribe([handle = engine::Handle<T>(target), method] {
        if (T* t = handle.Get()) (t->*method)();
    });
}
