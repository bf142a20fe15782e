#include "engine/core/Context.h"

#include <gtest/gtest.h>

namespace {

struct Renderer {
    int Id = 0;
};
struct Sound {
    int Id = 0;
};
struct NeverPlugged {};

// Services are found by their own type only, a withdrawal takes out only the service it
// names, and a context on top has services of its own, the one below getting its back.
TEST(ContextServices, AreFoundByTypeWhilePluggedIn) {
    engine::Context& below = engine::Context::Current();
    Renderer belowRenderer{1};
    below.Provide(belowRenderer);
    {
        engine::Context top;
        EXPECT_EQ(&engine::Context::Current(), &top);
        EXPECT_EQ(top.Find<Renderer>(), nullptr);
        EXPECT_EQ(top.Find<NeverPlugged>(), nullptr);

        Renderer first{2}, second{3};
        Sound sound{4};
        top.Provide(first);
        top.Provide(sound);
        EXPECT_EQ(top.Find<Renderer>(), &first);
        EXPECT_EQ(&top.Get<Sound>(), &sound);

        top.Withdraw(second); // not the one plugged in: nothing changes
        EXPECT_EQ(top.Find<Renderer>(), &first);
        top.Provide(second); // the newer one takes the place
        EXPECT_EQ(top.Find<Renderer>(), &second);
        top.Withdraw(second);
        EXPECT_EQ(top.Find<Renderer>(), nullptr);
        EXPECT_EQ(top.Find<Sound>(), &sound);
        EXPECT_EQ(below.Find<Renderer>(), &belowRenderer);
    }
    EXPECT_EQ(&engine::Context::Current(), &below);
    EXPECT_EQ(below.Find<Renderer>(), &belowRenderer);
    below.Withdraw(belowRenderer);
    EXPECT_EQ(below.Find<Renderer>(), nullptr);
}

} // namespace
