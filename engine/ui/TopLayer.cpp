/*
 * Finds or builds a named root canvas that is kept across scene loads, and puts full-screen sheets
 * on it whose hold on the keys follows their enabled state.
 */
#include "engine/ui/TopLayer.h"

#include "engine/app/Input.h"
#include "engine/object/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBuild.h"

namespace engine {

GameObject* TopLayer::Find(const std::string& name) {
    GameObject* root = GameObject::FindByPath(name, true);
    // An object of that name with a parent or without a canvas does not count, so Root then makes
    // a new one.
    if (root && !root->Parent() && root->GetComponent<Canvas>()) return root;
    return nullptr;
}

GameObject& TopLayer::Root(const std::string& name) {
    if (GameObject* root = Find(name)) return *root;
    GameObject* root = ui::CanvasRoot(name, SortOrder);
    GameObject::DontDestroyOnLoad(root);
    return *root;
}

GameObject* TopLayer::AddBlocker(GameObject& parent, const std::string& name, Color tint) {
    GameObject* sheet = ui::Element(name, &parent, RectLayout::Stretch());
    auto& image = sheet->AddComponent<Image>();
    image.Tint = tint;
    image.RaycastTarget = true;
    sheet->AddComponent<KeyBlocker>();
    return sheet;
}

void KeyBlocker::OnEnable() {
    // The flag pairs each BlockKeys with one UnblockKeys, so a repeated enable or disable cannot
    // unbalance them.
    if (Blocking) return;
    Input::Get().BlockKeys();
    Blocking = true;
}

void KeyBlocker::OnDisable() {
    if (!Blocking) return;
    Input::Get().UnblockKeys();
    Blocking = false;
}

} // namespace engine
