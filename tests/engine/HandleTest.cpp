// Weak handles: a table of actions and the expected validity of each handle after it.
#include "engine/app/Engine.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// Takes objects through creation, destruction, slot reuse and a scene load, checking which weak
// handles are still live. Destroy only marks its target, which goes at the next Engine::Frame,
// while DestroyImmediate takes effect at once. Probe adds nothing of its own and serves as a
// component to point at. The steps of the table share the handle map and the pointer to the first
// object, so they work only in the order listed.
class Probe : public engine::Component {
    SD_COMPONENT(Probe)
};

TEST(Handle, ValidityThroughDestructionAndSlotReuse) {
    engine::Engine eng{engine::EngineConfig{}};
    // The load step needs a scene by this name, and its empty builder adds no objects that could
    // blur the result.
    eng.Services.Scenes.Register("Other", [](engine::Scene&) {});
    std::map<std::string, engine::Handle<engine::Object>> h;
    struct Step {
        const char* Action;
        std::function<void()> Do;
        std::map<std::string, bool> Live; // handles checked after the step
    };
    // The steps capture this by reference, since the table is built before the first step assigns
    // it.
    engine::GameObject* a = nullptr;
    const std::vector<Step> steps = {
        {"create a with a child and a component",
         [&] {
             a = engine::GameObject::Create("A");
             h["a"] = a;
             h["child"] = engine::GameObject::Create("Child", a);
             h["probe"] = &a->AddComponent<Probe>();
             h["empty"] = nullptr;
         },
         {{"a", true}, {"child", true}, {"probe", true}, {"empty", false}}},
        {"destroy a: marked, still there until the end of the frame",
         [&] { engine::GameObject::Destroy(a); },
         {{"a", true}, {"child", true}, {"probe", true}}},
        {"end of frame", [&] { eng.Frame(); }, {{"a", false}, {"child", false}, {"probe", false}}},
        {"a new object reuses a slot",
         [&] {
             // The old handles are checked again after these creations: a newcomer in a freed slot
             // must not bring them back to life.
             h["b"] = engine::GameObject::Create("B");
             h["c"] = engine::GameObject::Create("C");
         },
         {{"a", false}, {"child", false}, {"probe", false}, {"b", true}, {"c", true}}},
        {"destroy b at once",
         [&] { engine::GameObject::DestroyImmediate(h["b"].Get()); },
         {{"b", false}, {"c", true}}},
        {"keep c across loads, create d in the scene",
         [&] {
             // The map stores handles to the base Object, so the cast relies on c having been
             // created as a GameObject above.
             engine::GameObject::DontDestroyOnLoad(static_cast<engine::GameObject*>(h["c"].Get()));
             h["d"] = engine::GameObject::Create("D");
         },
         {{"c", true}, {"d", true}}},
        {"load another scene",
         [&] { eng.Services.Scenes.LoadSceneNow("Other"); },
         {{"c", true}, {"d", false}, {"a", false}}},
    };
    for (const auto& step : steps) {
        step.Do();
        for (const auto& [name, live] : step.Live)
            EXPECT_EQ(h[name].IsLive(), live) << step.Action << ": " << name;
    }
    EXPECT_TRUE(static_cast<engine::GameObject*>(h["c"].Get())->ActiveInHierarchy());
    // A dead handle keeps its Id, which must differ from that of the later object.
    EXPECT_NE(h["a"].Id(), h["b"].Id());
}

TEST(Handle, DestroyingAComponentLeavesItsObject) {
    engine::Engine eng{engine::EngineConfig{}};
    auto* object = engine::GameObject::Create("O");
    engine::Handle<Probe> probe(&object->AddComponent<Probe>());
    engine::Handle<engine::GameObject> owner(object);
    engine::GameObject::Destroy(probe.Get());
    // Lookup hides the component as soon as it is marked; the handle is checked for death only
    // after the frame below.
    EXPECT_EQ(object->GetComponent<Probe>(), nullptr); // marked components are not found
    eng.Frame();
    EXPECT_FALSE(probe.IsLive());
    EXPECT_TRUE(owner.IsLive());
    EXPECT_TRUE(object->Components().empty());
}

} // namespace
