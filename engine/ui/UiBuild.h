#pragma once
// One call per UI element for code that builds screens: an element with its layouts, the
// root of a panel with its own canvas, an image, a plain (rounded) rectangle, a text. Each returns what it made, so the
// caller sets the few fields that differ from the defaults.
//
//   auto* panel = ui::Element("Panel", root, RectLayout::At({0.5f, 0.5f}, {0, 0}, {640, 400}));
//   ui::AddImage(*panel, "Art/UI/panel", 56.f);
//   ui::AddText(*ui::Element("Title", panel, RectLayout::Stretch()), "Hello", 40.f);
#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"

#include <optional>
#include <string>

namespace engine {
class GameObject;
class Image;
class Text;
} // namespace engine

namespace engine::ui {

// An object under `parent` (a scene root when null) with its landscape layout and, where it
// differs, the one used while the screen is portrait.
GameObject* Element(const std::string& name, GameObject* parent, const RectLayout& layout,
                    std::optional<RectLayout> portrait = std::nullopt);
// A scene root that fills the screen and carries its own canvas.
GameObject* CanvasRoot(const std::string& name, int sortOrder = 0);
// An image of a sprite (resource path; empty for a plain rectangle), nine-sliced when `slice` > 0.
Image& AddImage(GameObject& object, std::string sprite = {}, float slice = 0.f);
// A plain rectangle of `tint` (a backing, a badge, a dimmer), its corners rounded by `radius`
// canvas pixels when above 0.
Image& AddPanel(GameObject& object, Color tint, float radius = 0.f);
// A text label (bold, centred, not wrapped unless the caller says so).
Text& AddText(GameObject& object, std::string content, float size, Color tint = {});
// Takes a shown element off the screen for good: renamed and deactivated at once, so another
// one opened in the same frame under the same name is the one found by its path, and destroyed
// at the end of the frame.
void Retire(GameObject& object);

} // namespace engine::ui
