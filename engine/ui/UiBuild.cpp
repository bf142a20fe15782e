/*
 * Shorthands for building UI objects in code: one makes an object with its rectangle, another adds
 * a canvas on top of that, and the rest attach a graphic to an existing object. The Add functions
 * return the new component so that callers can set further fields.
 */
#include "engine/ui/UiBuild.h"

#include "engine/object/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine::ui {

GameObject* Element(const std::string& name, GameObject* parent, const RectLayout& layout,
                    std::optional<RectLayout> portrait) {
    GameObject* object = GameObject::Create(name, parent);
    auto& rect = object->AddComponent<RectTransform>();
    rect.Layout = layout;
    rect.PortraitLayout = std::move(portrait);
    return object;
}

GameObject* CanvasRoot(const std::string& name, int sortOrder) {
    // No parent makes the canvas a root.
    GameObject* root = Element(name, nullptr, RectLayout::Stretch());
    root->AddComponent<Canvas>().SortOrder = sortOrder;
    return root;
}

Image& AddImage(GameObject& object, std::string sprite, float slice) {
    auto& image = object.AddComponent<Image>();
    image.Sprite = std::move(sprite);
    image.SliceBorder = slice;
    return image;
}

Image& AddPanel(GameObject& object, Color tint, float radius) {
    auto& image = object.AddComponent<Image>();
    image.Tint = tint;
    image.CornerRadius = radius;
    return image;
}

Text& AddText(GameObject& object, std::string content, float size, Color tint) {
    auto& text = object.AddComponent<Text>();
    text.Content = std::move(content);
    text.FontSize = size;
    text.Tint = tint;
    return text;
}

void Retire(GameObject& object) {
    // The new name frees the old path at once, even if the object outlives the Destroy call for a
    // while: "Shop" becomes "Shop (closed)", and a new "Shop" can be made right away.
    object.Name += " (closed)";
    object.SetActive(false);
    GameObject::Destroy(&object);
}

} // namespace engine::ui
