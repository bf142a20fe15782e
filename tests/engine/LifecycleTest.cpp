// The lifecycle order recorded from real objects, row by row against the table in
// engine/object/GameObject.h.
#include "engine/app/Engine.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Calls;

class Recorder : public engine::Component {
    SD_COMPONENT(Recorder)
public:
    explicit Recorder(std::string label) : Label(std::move(label)) {}
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        Note("Update");
        if (OnUpdate) OnUpdate();
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    std::function<void()> OnUpdate;

private:
    void Note(const char* callback) { Calls.push_back(Label + "." + callback); }
    std::string Label;
};

using Lines = std::vector<std::string>;

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { Calls.clear(); }
    Lines Take() { return std::exchange(Calls, {}); }
    engine::Engine Engine{engine::EngineConfig{}};
};

// Awake then OnEnable, per component at once, in the order added; Start at the first
// frame, then Update and LateUpdate in creation order.
TEST_F(LifecycleTest, ComponentsAddedToActiveObjects) {
    auto* parent = engine::GameObject::Create("P");
    parent->AddComponent<Recorder>("P1");
    parent->AddComponent<Recorder>("P2");
    auto* child = engine::GameObject::Create("C", parent);
    child->AddComponent<Recorder>("C1");
    EXPECT_EQ(Take(),
              (Lines{"P1.Awake", "P1.OnEnable", "P2.Awake", "P2.OnEnable", "C1.Awake", "C1.OnEnable"}));
    Engine.Frame();
    EXPECT_EQ(Take(), (Lines{"P1.Start", "P2.Start", "C1.Start", "P1.Update", "P2.Update", "C1.Update",
                             "P1.LateUpdate", "P2.LateUpdate", "C1.LateUpdate"}));
    Engine.Frame();
    EXPECT_EQ(Take(), (Lines{"P1.Update", "P2.Update", "C1.Update", "P1.LateUpdate", "P2.LateUpdate",
                             "C1.LateUpdate"}));
}

// Activation: parent before children, components in the order added; a disabled component
// wakes but is not enabled and does not start.
TEST_F(LifecycleTest, ActivationAndDeactivationOfAHierarchy) {
    auto* parent = engine::GameObject::Create("P");
    parent->SetActive(false);
    parent->AddComponent<Recorder>("P1");
    auto& off = parent->AddComponent<Recorder>("P2");
    off.SetEnabled(false);
    engine::GameObject::Create("C", parent)->AddComponent<Recorder>("C1");
    EXPECT_TRUE(Take().empty());

    parent->SetActive(true);
    EXPECT_EQ(Take(), (Lines{"P1.Awake", "P1.OnEnable", "P2.Awake", "C1.Awake", "C1.OnEnable"}));
    Engine.Frame();
    EXPECT_EQ(Take(),
              (Lines{"P1.Start", "C1.Start", "P1.Update", "C1.Update", "P1.LateUpdate", "C1.LateUpdate"}));

    parent->SetActive(false);
    EXPECT_EQ(Take(), (Lines{"P1.OnDisable", "C1.OnDisable"}));
    Engine.Frame();
    EXPECT_TRUE(Take().empty());

    off.SetEnabled(true); // object inactive: nothing yet
    EXPECT_TRUE(Take().empty());
    parent->SetActive(true);
    EXPECT_EQ(Take(), (Lines{"P1.OnEnable", "P2.OnEnable", "C1.OnEnable"}));
    Engine.Frame();
    EXPECT_EQ(Take(), (Lines{"P2.Start", "P1.Update", "P2.Update", "C1.Update", "P1.LateUpdate",
                             "P2.LateUpdate", "C1.LateUpdate"}));
}

// Destroy marks at once and removes at the end of the frame: OnDisable and OnDestroy, parent
// before children. OnDestroy only for components that woke.
TEST_F(LifecycleTest, DestructionAtTheEndOfTheFrame) {
    auto* parent = engine::GameObject::Create("P");
    parent->AddComponent<Recorder>("P1");
    auto* child = engine::GameObject::Create("C", parent);
    child->AddComponent<Recorder>("C1");
    auto* sleeping = engine::GameObject::Create("S", parent);
    sleeping->SetActive(false);
    sleeping->AddComponent<Recorder>("S1");
    Engine.Frame();
    Take();

    parent->GetComponent<Recorder>()->OnUpdate = [&] { engine::GameObject::Destroy(parent); };
    Engine.Frame();
    // Marked during P1's update: C1 takes no further update; teardown at the end of the frame.
    EXPECT_EQ(Take(), (Lines{"P1.Update", "P1.OnDisable", "P1.OnDestroy", "C1.OnDisable", "C1.OnDestroy"}));
    EXPECT_TRUE(Engine.Services.Objects.ActiveScene().Roots().empty());
}

// Objects created during a pass take part from the next pass on.
TEST_F(LifecycleTest, ObjectsCreatedDuringUpdateStartNextFrame) {
    auto& spawner = engine::GameObject::Create("Spawner")->AddComponent<Recorder>("A");
    Engine.Frame();
    Take();
    spawner.OnUpdate = [&] {
        spawner.OnUpdate = nullptr;
        engine::GameObject::Create("New")->AddComponent<Recorder>("N");
    };
    Engine.Frame();
    EXPECT_EQ(Take(), (Lines{"A.Update", "N.Awake", "N.OnEnable", "A.LateUpdate"}));
    Engine.Frame();
    EXPECT_EQ(Take(), (Lines{"N.Start", "A.Update", "N.Update", "A.LateUpdate", "N.LateUpdate"}));
}

// A component whose Awake destroys its own object at once never gets enabled.
class SelfDestroying : public engine::Component {
    SD_COMPONENT(SelfDestroying)
public:
    void Awake() override { engine::GameObject::DestroyImmediate(gameObject()); }
    void OnEnable() override { Calls.push_back("enabled"); }
};

TEST_F(LifecycleTest, DestroyImmediateInAwake) {
    auto* object = engine::GameObject::Create("Doomed");
    engine::Handle<engine::GameObject> handle(object);
    object->AddComponent<SelfDestroying>();
    EXPECT_FALSE(handle.IsLive());
    EXPECT_TRUE(Take().empty());
    Engine.Frame();
}

// Destroying many components immediately from inside an update pass must not disturb it.
TEST_F(LifecycleTest, DestroyImmediateDuringUpdate) {
    std::vector<engine::GameObject*> crowd;
    for (int i = 0; i < 200; ++i)
        crowd.push_back(engine::GameObject::Create("Crowd"));
    for (auto* c : crowd)
        c->AddComponent<Recorder>("X");
    auto& last = engine::GameObject::Create("Last")->AddComponent<Recorder>("Last");
    Engine.Frame();
    crowd.front()->GetComponent<Recorder>()->OnUpdate = [&] {
        for (std::size_t i = 1; i < crowd.size(); ++i)
            engine::GameObject::DestroyImmediate(crowd[i]);
    };
    Take();
    Engine.Frame();
    const Lines calls = Take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Last.Update"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "X.OnDestroy"), 199);
    (void)last;
}

// A scene load tears down the scene's objects; kept objects carry on.
TEST_F(LifecycleTest, SceneLoadKeepsOnlyKeptObjects) {
    Engine.Services.Scenes.Register("Next", [](engine::Scene&) {});
    auto* kept = engine::GameObject::Create("Kept");
    kept->AddComponent<Recorder>("K");
    engine::GameObject::DontDestroyOnLoad(kept);
    engine::GameObject::Create("Local")->AddComponent<Recorder>("L");
    Engine.Frame();
    Take();
    ASSERT_TRUE(Engine.Services.Scenes.LoadScene("Next"));
    Engine.Frame();
    EXPECT_EQ(Take(),
              (Lines{"K.Update", "L.Update", "K.LateUpdate", "L.LateUpdate", "L.OnDisable", "L.OnDestroy"}));
    Engine.Frame();
    EXPECT_EQ(Take(), (Lines{"K.Update", "K.LateUpdate"}));
}

} // namespace
