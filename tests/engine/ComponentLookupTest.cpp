// Looking components up by type: every answer must be the one dynamic_cast gives, also for
// interfaces that sit at another address inside the component (a second base class), and
// also the second time a pair of types is asked, when the answer comes from what was learnt.
#include "engine/app/Engine.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Talker {
    virtual ~Talker() = default;
    virtual int Say() const = 0;
    int Padding[5]{}; // keeps the interface and the component apart in memory
};

class Mute : public engine::Component {
    SD_COMPONENT(Mute)
};
// The interface first: the component part lies after it.
class Speaker : public Talker, public engine::Component {
    SD_COMPONENT(Speaker)
public:
    int Say() const override { return 1; }
};
class Loud : public Speaker {
    SD_COMPONENT(Loud)
public:
    int Say() const override { return 2; }
};
// The interface second: it lies after the component part.
class Echo : public engine::Component, public Talker {
    SD_COMPONENT(Echo)
public:
    int Say() const override { return 3; }
};

TEST(ComponentLookup, GivesWhatDynamicCastGivesForEveryTypeAndEveryTimeAsked) {
    engine::Engine eng{engine::EngineConfig{}};
    auto* a = engine::GameObject::Create("A");
    auto* b = engine::GameObject::Create("B", a);
    a->AddComponent<Mute>();
    a->AddComponent<Speaker>();
    b->AddComponent<Echo>();
    b->AddComponent<Loud>();
    b->AddComponent<Mute>();

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        for (auto* o : {a, b})
            for (auto& c : o->Components()) {
                SCOPED_TRACE(std::string(c->TypeName()));
                EXPECT_EQ(engine::ComponentCast<Talker>(c.get()), dynamic_cast<Talker*>(c.get()));
                EXPECT_EQ(engine::ComponentCast<Speaker>(c.get()), dynamic_cast<Speaker*>(c.get()));
                EXPECT_EQ(engine::ComponentCast<Echo>(c.get()), dynamic_cast<Echo*>(c.get()));
                EXPECT_EQ(engine::ComponentCast<Mute>(c.get()), dynamic_cast<Mute*>(c.get()));
                const engine::Component* constant = c.get();
                EXPECT_EQ(engine::ComponentCast<Talker>(constant), dynamic_cast<const Talker*>(constant));
            }

        std::vector<int> said;
        for (auto* t : a->GetComponentsInChildren<Talker>()) said.push_back(t->Say());
        EXPECT_EQ(said, (std::vector<int>{1, 3, 2}));
        ASSERT_NE(b->GetComponent<Talker>(), nullptr);
        EXPECT_EQ(b->GetComponent<Talker>()->Say(), 3);
        EXPECT_EQ(b->GetComponent<Speaker>()->Say(), 2);
        EXPECT_EQ(b->GetComponentInParent<Speaker>()->Say(), 2);
        EXPECT_EQ(a->GetComponent<Echo>(), nullptr);
        EXPECT_EQ(engine::World::Current().FindObjectsOfType<Speaker>().size(), 2u);
        EXPECT_EQ(engine::World::Current().FindObjectsOfType<Mute>().size(), 2u);
        EXPECT_EQ(engine::World::Current().FindObjectOfType<Echo>(), b->GetComponent<Echo>());
    }

    // A destroyed component is no longer found, whatever was learnt about its type.
    engine::GameObject::Destroy(b->GetComponent<Echo>());
    EXPECT_EQ(b->GetComponent<Echo>(), nullptr);
    EXPECT_EQ(b->GetComponent<Talker>()->Say(), 2);
}

} // namespace
