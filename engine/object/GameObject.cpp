/*
 * Builds and edits the object tree and turns changes of activity into component callbacks. An
 * object is owned by its parent's ChildList or, as a root, by a scene's RootList, and reparenting
 * moves that ownership between lists. HierarchyActive caches whether the object and all its
 * ancestors are active, and PropagateActivation carries a change of it down the tree. Destroying
 * only sets flags and queues the target here, while World runs the callbacks and frees it. World
 * transforms are worked out on demand by climbing the parents.
 */
#include "engine/object/GameObject.h"

#include "engine/object/World.h"

#include <algorithm>

namespace engine {

GameObject::GameObject(std::string name) { Name = std::move(name); }

GameObject::~GameObject() {
    // Children first, then components, so a component never outlives its object's subtree.
    ChildList.clear();
    ComponentList.clear();
}

GameObject* GameObject::Create(std::string name, GameObject* parent) {
    // The constructor is private, so make_unique could not reach it.
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    GameObject* object = owned.get();
    if (parent) {
        object->ParentObject = parent;
        // A new object is active in itself, so the parent's state is its own; with no components
        // yet, no callbacks are due.
        object->HierarchyActive = parent->HierarchyActive;
        // Most parents get a few children: room for them at once instead of growing one by one.
        if (parent->ChildList.empty()) parent->ChildList.reserve(4);
        parent->ChildList.push_back(std::move(owned));
    } else {
        auto& scene = World::Current().ActiveScene();
        object->RootScene = &scene;
        scene.RootList.push_back(std::move(owned));
    }
    return object;
}

void GameObject::MarkDestroyed() {
    DestroyRequested = true;
    for (auto& c : ComponentList) c->DestroyRequested = true;
    for (auto& child : ChildList) child->MarkDestroyed();
}

// Marking covers the whole subtree, so a later Destroy on a child returns early and the child goes
// with its parent.
void GameObject::Destroy(Object* target) {
    if (!target || target->IsDestroyed()) return;
    if (auto* go = dynamic_cast<GameObject*>(target)) go->MarkDestroyed();
    else target->DestroyRequested = true;
    World::Current().QueueDestroy(target);
}

// Flushes the whole queue, so targets marked earlier by Destroy are removed now too.
void GameObject::DestroyImmediate(Object* target) {
    if (!target) return;
    Destroy(target);
    World::Current().FlushDestroyed();
}

void GameObject::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    while (object->ParentObject) object = object->ParentObject;
    Scene* from = object->RootScene;
    auto& kept = World::Current().PersistentScene();
    if (!from || from == &kept) return;
    auto it = std::find_if(from->RootList.begin(), from->RootList.end(), [&](auto& p) { return p.get() == object; });
    if (it == from->RootList.end()) return;
    // Ownership is taken out before the erase, which then drops only an empty pointer and not the
    // object.
    auto owned = std::move(*it);
    from->RootList.erase(it);
    object->RootScene = &kept;
    kept.RootList.push_back(std::move(owned));
}

namespace {
// "Canvas/Menu/Play" returns "Canvas" and leaves "Menu/Play" in rest; "Canvas" alone leaves rest
// empty. Both views point into the caller's text.
std::string_view FirstSegment(std::string_view path, std::string_view& rest) {
    auto slash = path.find('/');
    if (slash == std::string_view::npos) {
        rest = {};
        return path;
    }
    rest = path.substr(slash + 1);
    return path.substr(0, slash);
}
} // namespace

GameObject* GameObject::FindByPath(std::string_view path, bool includeInactive) {
    std::string_view rest;
    auto first = FirstSegment(path, rest);
    auto& world = World::Current();
    for (Scene* scene : {&world.ActiveScene(), &world.PersistentScene()}) {
        for (auto& root : scene->Roots()) {
            if (root->Name != first || root->IsDestroyed()) continue;
            // Nothing below an inactive root can be active in the hierarchy, so the whole tree is
            // skipped.
            if (!includeInactive && !root->ActiveInHierarchy()) continue;
            GameObject* found = rest.empty() ? root.get() : root->FindChild(rest);
            if (found && (includeInactive || found->ActiveInHierarchy())) return found;
        }
    }
    return nullptr;
}

// Tries each child of a matching name in turn: if two are called "Panel" and only the second holds
// "Button", "Panel/Button" is still found.
GameObject* GameObject::FindChild(std::string_view path) const {
    std::string_view rest;
    auto first = FirstSegment(path, rest);
    for (auto& child : ChildList) {
        if (child->Name != first || child->IsDestroyed()) continue;
        if (rest.empty()) return child.get();
        if (auto* found = child->FindChild(rest)) return found;
    }
    return nullptr;
}

std::string GameObject::Path() const {
    return ParentObject ? ParentObject->Path() + "/" + Name : Name;
}

Scene* GameObject::OwnerScene() const {
    const GameObject* o = this;
    while (o->ParentObject) o = o->ParentObject;
    return o->RootScene;
}

// Under an inactive parent only SelfActive changes; the callbacks wait until the parent becomes
// active.
void GameObject::SetActive(bool active) {
    if (SelfActive == active) return;
    SelfActive = active;
    PropagateActivation(ParentObject ? ParentObject->HierarchyActive : true);
}

void GameObject::PropagateActivation(bool parentActive) {
    const bool now = parentActive && SelfActive;
    // Children depend on this object only through HierarchyActive, so when it stays the same the
    // whole subtree can be left alone.
    if (now == HierarchyActive) return;
    HierarchyActive = now;
    auto& world = World::Current();
    // By index, since a callback may add components and make the vector reallocate.
    for (std::size_t i = 0; i < ComponentList.size(); ++i) {
        Component& c = *ComponentList[i];
        if (c.IsDestroyed()) continue;
        if (now) {
            if (!c.Awoken) {
                c.Awoken = true;
                c.Awake();
            }
            // Awake may have disabled the component or deactivated the object, so both are checked
            // again after it.
            if (c.IsEnabled && HierarchyActive && !c.EnabledCalled) {
                c.EnabledCalled = true;
                c.OnEnable();
                if (!c.Started) world.QueueStart(&c);
            }
        } else {
            if (c.EnabledCalled) {
                // Cleared before the callback, so a nested deactivation cannot call OnDisable
                // twice.
                c.EnabledCalled = false;
                c.OnDisable();
            }
            world.StopCoroutinesOf(c);
        }
        if (HierarchyActive != now) return; // a callback changed activation again; it has propagated
    }
    for (std::size_t i = 0; i < ChildList.size(); ++i) ChildList[i]->PropagateActivation(HierarchyActive);
}

void GameObject::SetParent(GameObject* newParent) {
    if (newParent == ParentObject) return;
    for (auto* p = newParent; p; p = p->ParentObject)
        if (p == this) return; // would make a cycle
    std::unique_ptr<GameObject> owned;
    // Picks the list that owns the object now, so it must be read before ParentObject changes.
    auto& from = ParentObject ? ParentObject->ChildList : RootScene->RootList;
    auto it = std::find_if(from.begin(), from.end(), [&](auto& p) { return p.get() == this; });
    if (it == from.end()) return;
    owned = std::move(*it);
    from.erase(it);
    if (newParent) {
        ParentObject = newParent;
        RootScene = nullptr;
        newParent->ChildList.push_back(std::move(owned));
    } else {
        // Only roots store a scene, so it is looked up through the old parent before that link is
        // cut.
        Scene* scene = OwnerScene();
        ParentObject = nullptr;
        RootScene = scene ? scene : &World::Current().ActiveScene();
        RootScene->RootList.push_back(std::move(owned));
    }
    // Local is left as it was, so the world position may shift; callbacks run only if the new
    // ancestors change the effective activity.
    PropagateActivation(ParentObject ? ParentObject->HierarchyActive : true);
}

// Scales, rotates, then translates: local (1, 0) under a parent at (5, 5) with scale 2 and
// rotation 90 becomes (2, 0), then (0, 2), then (5, 7).
Vec2 GameObject::WorldPosition() const {
    if (!ParentObject) return Local.LocalPosition;
    Vec2 scaled{Local.LocalPosition.X * ParentObject->WorldScale().X, Local.LocalPosition.Y * ParentObject->WorldScale().Y};
    return ParentObject->WorldPosition() + scaled.Rotated(ParentObject->WorldRotation());
}

float GameObject::WorldRotation() const {
    return ParentObject ? ParentObject->WorldRotation() + Local.LocalRotation : Local.LocalRotation;
}

Vec2 GameObject::WorldScale() const {
    if (!ParentObject) return Local.LocalScale;
    Vec2 p = ParentObject->WorldScale();
    return {p.X * Local.LocalScale.X, p.Y * Local.LocalScale.Y};
}

// Undoes the steps of WorldPosition in reverse order. An axis with zero scale cannot be divided
// out, so its local coordinate becomes 0.
void GameObject::SetWorldPosition(Vec2 position) {
    if (!ParentObject) {
        Local.LocalPosition = position;
        return;
    }
    Vec2 rel = (position - ParentObject->WorldPosition()).Rotated(-ParentObject->WorldRotation());
    Vec2 s = ParentObject->WorldScale();
    Local.LocalPosition = {s.X != 0 ? rel.X / s.X : 0, s.Y != 0 ? rel.Y / s.Y : 0};
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.OwnerObject = this;
    // Points at the flag itself, so the component sees later changes without being told.
    c.OwnerActive = &HierarchyActive;
    if (ComponentList.empty()) ComponentList.reserve(4);
    ComponentList.push_back(std::move(component));
    auto& world = World::Current();
    // Done for inactive objects too; their Awake comes later, from PropagateActivation.
    world.Register(&c);
    if (HierarchyActive && !IsDestroyed()) {
        const Handle<Component> alive(&c);
        c.Awoken = true;
        c.Awake();
        if (!alive) return; // Awake destroyed it at once
        // Awake may have switched the object off and on again, in which case OnEnable has already
        // run and must not repeat.
        if (c.IsEnabled && HierarchyActive && !c.IsDestroyed() && !c.EnabledCalled) {
            c.EnabledCalled = true;
            c.OnEnable();
            world.QueueStart(&c);
        }
    }
}

} // namespace engine
