#pragma once
// Game objects: a name, a tag, a 2D transform, components and children, owned in a tree
// whose roots belong to a scene.
//
// Lifecycle, one table (tested against the recorded order in tests/engine):
//
//  callback    | runs when                                                   | order
//  ------------+-------------------------------------------------------------+---------------------------
//  Awake       | once: the component is added to an object active in the     | per component: Awake then
//              | hierarchy, or its object first becomes active in it         | OnEnable; parent before
//  OnEnable    | after Awake, and each time it becomes enabled and active    | children, components in
//              |                                                             | the order they were added
//  Start       | once, at the start of the first frame's update pass after  | creation order
//              | it became active and enabled                                |
//  Update      | every frame while active and enabled                        | creation order
//  (delayed calls and timed sequences resume here, then the animation pass)
//  LateUpdate  | every frame, after the above                                | creation order
//  OnDisable   | it stops being active and enabled (SetActive(false) on it   | parent before children
//              | or an ancestor, SetEnabled(false), destruction)             |
//  OnDestroy   | destruction, if Awake ran                                   | parent before children
//
// Objects created during a pass take part from the next pass on. Destroy() marks the
// object (and its components) at once and removes it at the end of the frame; a marked
// component takes no further callbacks but OnDisable/OnDestroy. DestroyImmediate removes now;
// from an Awake it leaves AddComponent's returned reference dangling, so a component that
// refuses to exist (a second singleton) should use Destroy there.
#include "engine/core/Math.h"
#include "engine/core/TypeNumber.h"
#include "engine/object/Component.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class Scene;

// Position in world units (y up), rotation in degrees counter-clockwise, scale.
struct Transform {
    Vec2 LocalPosition{};
    float LocalRotation = 0.f;
    Vec2 LocalScale{1.f, 1.f};
};

class GameObject : public Object {
public:
    // Creates an object under `parent`, or as a root of the active scene.
    static GameObject* Create(std::string name, GameObject* parent = nullptr);
    // Marks for destruction at the end of the frame (object or component).
    static void Destroy(Object* target);
    static void DestroyImmediate(Object* target);
    // Moves a root object (or the root of the given object) to the scene that survives loads.
    static void DontDestroyOnLoad(GameObject* object);
    // The first object found by path of names ("Canvas/Menu/PlayButton") over all scenes.
    static GameObject* FindByPath(std::string_view path, bool includeInactive = true);

    ~GameObject() override;

    std::string Tag = "Untagged";
    Transform Local;

    bool ActiveSelf() const { return SelfActive; }
    bool ActiveInHierarchy() const { return HierarchyActive; }
    void SetActive(bool active);

    GameObject* Parent() const { return ParentObject; }
    void SetParent(GameObject* newParent);
    Scene* OwnerScene() const;
    const std::vector<std::unique_ptr<GameObject>>& Children() const { return ChildList; }
    // A descendant by relative path of names, "Panel/Button".
    GameObject* FindChild(std::string_view path) const;
    // Names from the root down, joined by '/'.
    std::string Path() const;

    Vec2 WorldPosition() const;
    float WorldRotation() const;
    Vec2 WorldScale() const;
    void SetWorldPosition(Vec2 position);

    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        // A type whose callback cannot be looked at from here (not public) is called.
        if constexpr (requires { &T::Update; })
            owned->NoUpdate = std::is_same_v<decltype(&T::Update), void (Component::*)()>;
        if constexpr (requires { &T::LateUpdate; })
            owned->NoLateUpdate = std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
        static_cast<Component&>(*owned).Kind = detail::TypeNumber<Component, T>();
        T& ref = *owned;
        Attach(std::move(owned));
        return ref;
    }
    template <typename T>
    T* GetComponent() const {
        for (auto& c : ComponentList)
            if (auto* t = ComponentCast<T>(c.get()); t && !c->IsDestroyed()) return t;
        return nullptr;
    }
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !HierarchyActive) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& child : ChildList)
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <typename T>
    T* GetComponentInParent() const {
        for (auto* o = this; o; o = o->ParentObject)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return ComponentList; }

private:
    friend class World;
    friend class Scene;
    friend class Component;
    explicit GameObject(std::string name);

    void Attach(std::unique_ptr<Component> component);
    void PropagateActivation(bool parentActive);
    void MarkDestroyed();
    template <typename T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !HierarchyActive) return;
        for (auto& c : ComponentList)
            if (auto* t = ComponentCast<T>(c.get()); t && !c->IsDestroyed()) out.push_back(t);
        for (auto& child : ChildList) child->CollectInChildren<T>(out, includeInactive);
    }

    GameObject* ParentObject = nullptr;
    Scene* RootScene = nullptr; // set on roots only
    std::vector<std::unique_ptr<GameObject>> ChildList;
    std::vector<std::unique_ptr<Component>> ComponentList;
    bool SelfActive = true;
    bool HierarchyActive = true;
};

// Shows or hides the object behind a handle; nothing when it is gone (or was never set).
inline void SetActive(const Handle<GameObject>& object, bool active) {
    if (auto* o = object.Get()) o->SetActive(active);
}

} // namespace engine
