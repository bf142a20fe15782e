/*
 * Routes the frame's pointer events to buttons, toggles and sliders, and provides the UI's draw
 * items to the current context while it exists. A press finds the topmost tappable object, climbs
 * from it to the widget that owns it and remembers that widget in PressedWidget. Moves and the
 * release then go to the remembered widget, whatever lies under the pointer; for buttons and
 * toggles a second hit test at release decides whether it was a click. Scripted taps are injected
 * as input at the target's centre.
 */
#include "engine/ui/UISystem.h"

#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UILayout.h"

namespace engine {
namespace {

bool TakesTaps(const GameObject& o) {
    if (auto* i = o.GetComponent<Image>(); i && i->Enabled() && i->RaycastTarget) return true;
    if (auto* r = o.GetComponent<RawImage>(); r && r->Enabled() && r->RaycastTarget) return true;
    if (auto* t = o.GetComponent<Text>(); t && t->Enabled() && t->RaycastTarget) return true;
    return false;
}

struct Hit {
    GameObject* Object = nullptr;
    bool Interactable = true;
};

// Objects that take no taps are passed through, but the first one that does ends the search even
// when it is not interactable, so a disabled control still shields what is beneath it.
Hit HitTestDetailed(Vec2 pixel) {
    std::vector<UIElement> elements;
    auto canvases = UILayout::RootCanvases();
    // Highest sort order takes taps first; within a canvas the last drawn is on top.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        elements.clear();
        UILayout::Collect(**it, elements);
        for (auto e = elements.rbegin(); e != elements.rend(); ++e) {
            if (!e->BlocksRaycasts || !e->ScreenRect.Contains(pixel) || !TakesTaps(*e->Object)) continue;
            return {e->Object, e->Interactable};
        }
    }
    return {};
}

// The widget that handles a tap on `object`: the object's own, else the nearest above it.
Component* WidgetFor(GameObject* object) {
    for (auto* o = object; o; o = o->Parent()) {
        if (auto* b = o->GetComponent<Button>(); b && b->Enabled()) return b;
        if (auto* t = o->GetComponent<Toggle>(); t && t->Enabled()) return t;
        if (auto* s = o->GetComponent<Slider>(); s && s->Enabled()) return s;
        // The canvas object's own widgets were checked just above; the climb stops there so that a
        // tap is not handed to anything outside the canvas.
        if (o->GetComponent<Canvas>()) break;
    }
    return nullptr;
}

bool WidgetInteractable(Component* w) {
    if (auto* b = dynamic_cast<Button*>(w)) return b->Interactable;
    if (auto* t = dynamic_cast<Toggle*>(w)) return t->Interactable;
    if (auto* s = dynamic_cast<Slider*>(w)) return s->Interactable;
    return false;
}

void DragSlider(Slider& slider, Vec2 pixel) {
    auto* rt = slider.Owner().GetComponent<RectTransform>();
    if (!rt) return;
    Rect r = rt->ScreenRect();
    // The track is the slider's rectangle, or its track part when it has one.
    if (auto* area = slider.TrackPart.Get())
        if (auto* art = area->GetComponent<RectTransform>()) r = art->ScreenRect();
    if (r.W <= 0) return;
    // On a track starting at 100 and 200 wide, a pointer at 150 gives 0.25. Beyond the ends the
    // result leaves the range 0 to 1, for example -0.1 at 80.
    slider.SetNormalizedValue((pixel.X - r.X) / r.W);
}

bool IsSelfOrAncestor(const GameObject* maybeAncestor, const GameObject* o) {
    for (; o; o = o->Parent())
        if (o == maybeAncestor) return true;
    return false;
}

} // namespace

UISystem::UISystem() {
    Context::Current().Provide<DrawItemSource>(Drawing);
    {
        // Answers with a message when no tap could be sent, and also when one was sent but
        // something unrelated lay on top.
        Context::Current().Get<Engine>().TapHandler = [](const std::string& path) -> std::string {
            GameObject* target = GameObject::FindByPath(path, false);
            if (!target) {
                // The second lookup takes in inactive objects, only to tell a hidden target from a
                // missing one.
                if (GameObject::FindByPath(path, true)) return path + " is not active";
                return "no object at " + path;
            }
            Vec2 pixel;
            if (!ScreenCenter(*target, pixel)) return path + " is not drawn anywhere that can be tapped";
            // A hit on something inside the target or above it in the tree counts as reaching it,
            // so a button whose label takes the hit is not reported as covered.
            GameObject* top = HitTest(pixel);
            Context::Current().Get<Engine>().InjectTap(pixel);
            // The tap lands whatever is on top, as a finger would; the script still hears about it.
            if (top && !IsSelfOrAncestor(target, top) && !IsSelfOrAncestor(top, target))
                return path + " is covered by " + top->Path();
            return "";
        };
    }
}

UISystem::~UISystem() {
    auto& context = Context::Current();
    // Drawing is a member and goes with this object, so the context must stop offering it first.
    context.Withdraw<DrawItemSource>(Drawing);
    context.Get<Engine>().TapHandler = nullptr;
}

GameObject* UISystem::HitTest(Vec2 pixel) { return HitTestDetailed(pixel).Object; }

bool UISystem::ScreenCenter(const GameObject& object, Vec2& pixel) {
    if (!object.ActiveInHierarchy()) return false;
    // Objects under a canvas use their rectangle; others are projected through the main camera and
    // must land on the screen. `pixel` may be written even when the answer is false, so check the
    // result before using it.
    if (auto* rt = object.GetComponent<RectTransform>(); rt && object.GetComponentInParent<Canvas>()) {
        const Rect r = rt->ScreenRect();
        pixel = r.Center();
        return r.W > 0 && r.H > 0;
    }
    const auto& screen = Context::Current().Screen;
    Camera* cam = Camera::Main();
    if (!cam) return false;
    pixel = cam->WorldToScreen(object.WorldPosition(), screen.Width, screen.Height);
    return pixel.X >= 0 && pixel.Y >= 0 && pixel.X <= float(screen.Width) && pixel.Y <= float(screen.Height);
}

bool UISystem::IdleUntil(IdleHorizon&) const {
    if (!Context::Current().InputState.PointerEvents().empty()) return false;
    // Mirrors the check at the end of PollEvents: a held button that was disabled or hidden still
    // has to be released, so that frame may not be skipped.
    auto* b = dynamic_cast<Button*>(PressedWidget.Get());
    return !b || (b->IsActiveAndEnabled() && b->Interactable);
}

void UISystem::PollEvents() {
    for (const auto& ev : Context::Current().InputState.PointerEvents()) {
        // Read before the cases below clear the handle, since the release still needs the widget.
        Component* pressed = PressedWidget.Get();
        switch (ev.Type) {
        case PointerEvent::Kind::Down: {
            // A second press without a release in between lets go of the first button without a
            // click.
            if (auto* b = dynamic_cast<Button*>(pressed)) b->SetPressed(false);
            PressedWidget.Reset();
            Hit hit = HitTestDetailed(ev.Position);
            Component* w = hit.Object ? WidgetFor(hit.Object) : nullptr;
            // An unusable widget on top leaves nothing pressed; widgets beneath it are not tried.
            if (!w || !hit.Interactable || !WidgetInteractable(w) || !w->IsActiveAndEnabled()) break;
            PressedWidget = w;
            // A button shows its press and a slider jumps to the pointer at once; a toggle is only
            // remembered and waits for the release.
            if (auto* b = dynamic_cast<Button*>(w)) b->SetPressed(true);
            else if (auto* s = dynamic_cast<Slider*>(w)) DragSlider(*s, ev.Position);
            break;
        }
        case PointerEvent::Kind::Move:
            // There is no hit test here, so a slider keeps following the pointer after it has left
            // the track.
            if (auto* s = dynamic_cast<Slider*>(pressed); s && s->Interactable && s->IsActiveAndEnabled())
                DragSlider(*s, ev.Position);
            break;
        case PointerEvent::Kind::Up: {
            // Cleared before the click, so whatever the click sets off finds no widget held.
            PressedWidget.Reset();
            if (!pressed) break;
            if (auto* s = dynamic_cast<Slider*>(pressed)) {
                if (s->Interactable && s->IsActiveAndEnabled()) DragSlider(*s, ev.Position);
                break;
            }
            if (auto* b = dynamic_cast<Button*>(pressed)) b->SetPressed(false);
            // Released over the same widget (and it can still take taps): a click.
            Hit hit = HitTestDetailed(ev.Position);
            // Widgets are compared, not the objects hit: pressing a button's label and releasing
            // on its background is still a click.
            if (!hit.Object || !hit.Interactable || WidgetFor(hit.Object) != pressed) break;
            if (auto* b = dynamic_cast<Button*>(pressed)) b->Click();
            else if (auto* t = dynamic_cast<Toggle*>(pressed); t && t->Interactable && t->IsActiveAndEnabled())
                t->SetIsOn(!t->IsOn());
            break;
        }
        }
    }
    // A pressed widget that went away or was disabled is no longer pressed.
    if (auto* b = dynamic_cast<Button*>(PressedWidget.Get()); b && (!b->IsActiveAndEnabled() || !b->Interactable)) {
        b->SetPressed(false);
        PressedWidget.Reset();
    }
}

} // namespace engine
