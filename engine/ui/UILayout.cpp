/*
 * Flattens the object trees under the root canvases into one list of elements. Rectangles are
 * resolved in canvas pixels on the way down and scaled to frame pixels only for the stored result.
 * Alpha and the two CanvasGroup switches are handed from parent to child, so a group affects its
 * whole subtree.
 */
#include "engine/ui/UILayout.h"

#include "engine/object/ComponentsOfType.h"
#include "engine/object/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace engine {
namespace {

void Walk(GameObject& object, Rect parentCanvasRect, const UIElement& inherited, std::vector<UIElement>& out) {
    UIElement e = inherited;
    e.Object = &object;
    Rect canvasRect = parentCanvasRect;
    // The canvas object keeps the full canvas rectangle, whatever its RectTransform says. An
    // object without a RectTransform passes its parent's rectangle on to its children.
    if (auto* rt = object.GetComponent<RectTransform>(); rt && !object.GetComponent<Canvas>())
        canvasRect = rt->Current().Resolve(parentCanvasRect);
    if (auto* group = object.GetComponent<CanvasGroup>(); group && group->Enabled()) {
        e.Alpha *= Clamp01(group->Alpha);
        e.Interactable = e.Interactable && group->Interactable;
        e.BlocksRaycasts = e.BlocksRaycasts && group->BlocksRaycasts;
    }
    // At a scale of 2, a canvas rectangle at (10, 20) of 100 by 50 becomes (20, 40) of 200 by 100.
    e.ScreenRect = {canvasRect.X * e.Scale, canvasRect.Y * e.Scale, canvasRect.W * e.Scale, canvasRect.H * e.Scale};
    out.push_back(e);
    for (auto& child : object.Children())
        if (child->ActiveSelf() && !child->IsDestroyed()) Walk(*child, canvasRect, e, out);
}

} // namespace

std::vector<Canvas*> UILayout::RootCanvases() {
    std::vector<Canvas*> roots;
    // Drawing and hit testing ask every frame; canvases come and go only with their scenes.
    thread_local ComponentsOfType<Canvas> canvases;
    for (auto* c : canvases.All()) {
        if (c->IsDestroyed() || !c->Owner().ActiveInHierarchy() || !c->Enabled()) continue;
        const GameObject* up = c->Owner().Parent();
        bool nested = false;
        // Disabled canvases above count too, so a canvas beneath one is still nested and does not
        // become a root.
        for (; up && !nested; up = up->Parent()) nested = up->GetComponent<Canvas>() != nullptr;
        if (!nested) roots.push_back(c);
    }
    // The sort must be stable: canvases with equal SortOrder keep the order they were listed in.
    std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->SortOrder < b->SortOrder; });
    return roots;
}

void UILayout::Collect(Canvas& canvas, std::vector<UIElement>& out) {
    if (!canvas.Owner().ActiveInHierarchy()) return;
    UIElement root;
    root.RootCanvas = &canvas;
    root.Scale = canvas.ScaleFactor();
    const Vec2 size = canvas.CanvasSize();
    Walk(canvas.Owner(), {0.f, 0.f, size.X, size.Y}, root, out);
}

void UILayout::CollectAll(std::vector<UIElement>& out) {
    for (auto* c : RootCanvases()) Collect(*c, out);
}

} // namespace engine
