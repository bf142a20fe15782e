// Objects' memory is kept and handed out again: every object must still get a block of its
// own, of its size and alignment, scene after scene, and a handle to a destroyed object must
// read empty even when a new object takes over its memory.
#include "engine/app/Engine.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>

namespace {

template <std::size_t Bytes>
class Filler : public engine::Component {
    SD_COMPONENT(Filler)
public:
    unsigned char Data[Bytes];
    Filler() { std::memset(Data, int(Bytes & 0xff), Bytes); }
    bool Intact() const {
        for (unsigned char b : Data)
            if (b != (Bytes & 0xff)) return false;
        return true;
    }
};

class alignas(64) Wide : public engine::Component {
    SD_COMPONENT(Wide)
public:
    float Lanes[16]{};
};

TEST(ObjectMemory, EveryObjectHasItsOwnBlockSceneAfterScene) {
    engine::Engine eng{engine::EngineConfig{}};
    eng.Services.Scenes.Register("Scene", [](engine::Scene&) {
        for (int i = 0; i < 40; ++i) {
            auto* o = engine::GameObject::Create("Object" + std::to_string(i));
            o->AddComponent<Filler<8>>();
            o->AddComponent<Filler<200>>();
            o->AddComponent<Filler<3000>>(); // past the kept sizes
            o->AddComponent<Wide>();
        }
    });
    engine::Handle<engine::Component> fromFirstScene;
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(eng.Services.Scenes.LoadSceneNow("Scene"));
        EXPECT_FALSE(fromFirstScene) << "a handle from an earlier scene found a stranger";
        std::set<const void*> blocks;
        std::size_t components = 0;
        for (auto& root : eng.Services.Objects.ActiveScene().Roots()) {
            blocks.insert(root.get());
            for (auto& c : root->Components()) {
                ++components;
                blocks.insert(c.get());
                if (auto* w = dynamic_cast<Wide*>(c.get())) {
                    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(w) % 64, 0u);
                }
            }
            EXPECT_TRUE(root->GetComponent<Filler<8>>()->Intact());
            EXPECT_TRUE(root->GetComponent<Filler<200>>()->Intact());
            EXPECT_TRUE(root->GetComponent<Filler<3000>>()->Intact());
        }
        EXPECT_EQ(components, 160u);
        EXPECT_EQ(blocks.size(), 200u) << "two objects share a block";
        if (round == 0)
            fromFirstScene = eng.Services.Objects.ActiveScene().Roots().front()->GetComponent<Filler<200>>();
    }
}

TEST(ObjectMemory, AnObjectMadeOnOneThreadMayEndOnAnother) {
    engine::Engine eng{engine::EngineConfig{}};
    auto* o = engine::GameObject::Create("Moved");
    o->AddComponent<Filler<64>>();
    std::unique_ptr<engine::Component> away;
    std::thread([&] { away = std::make_unique<Filler<64>>(); }).join();
    away.reset(); // this thread keeps the block
    auto& again = o->AddComponent<Filler<64>>();
    EXPECT_TRUE(again.Intact());
    EXPECT_NE(o->Components()[0].get(), o->Components()[1].get());
}

} // namespace
