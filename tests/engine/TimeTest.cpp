// Delayed calls and timed sequences on game time and real time, including time scale 0.
#include "engine/time/Time.h"
#include "engine/app/Engine.h"
#include "engine/object/GameObject.h"
#include "engine/object/MethodRegistry.h"
#include "engine/object/World.h"

#include <gtest/gtest.h>

namespace {

class Timer : public engine::Component {
    SD_COMPONENT(Timer)
public:
    void Ring() { Rings.push_back(engine::Time::RealNow()); }
    std::vector<double> Rings;
    std::vector<std::string> Marks;

    engine::Coroutine GameWait(float seconds) {
        co_await engine::WaitForSeconds{seconds};
        Marks.push_back("game");
    }
    engine::Coroutine RealWait(float seconds) {
        co_await engine::WaitForSecondsRealtime{seconds};
        Marks.push_back("real");
    }
    engine::Coroutine Steps() {
        Marks.push_back("begin");
        co_await engine::NextFrame{};
        Marks.push_back("frame");
        co_await engine::WaitUntil{[this] { return Ready; }};
        Marks.push_back("ready");
        co_await GameWait(0.5f); // a nested sequence runs to its end
        Marks.push_back("end");
    }
    bool Ready = false;
};

const bool registered = engine::RegisterMethods<Timer>({{"Ring", &Timer::Ring}});

class TimeTest : public ::testing::Test {
protected:
    engine::Engine Engine{engine::EngineConfig{}};
    Timer& T = engine::GameObject::Create("Timer")->AddComponent<Timer>();
};

TEST_F(TimeTest, DelayedCallRunsOnceOnGameTime) {
    T.Invoke("Ring", 1.f);
    EXPECT_TRUE(T.IsInvoking("Ring"));
    Engine.Advance(0.9);
    EXPECT_TRUE(T.Rings.empty());
    Engine.Advance(0.2);
    ASSERT_EQ(T.Rings.size(), 1u);
    EXPECT_NEAR(T.Rings[0], 1.0, 1.0 / 60 + 1e-6);
    EXPECT_FALSE(T.IsInvoking("Ring"));
    Engine.Advance(2);
    EXPECT_EQ(T.Rings.size(), 1u);
}

TEST_F(TimeTest, TimeScaleStretchesAndStopsGameTime) {
    engine::Time::SetScale(0.5f);
    T.Invoke("Ring", 1.f);
    Engine.Advance(1.9);
    EXPECT_TRUE(T.Rings.empty());
    Engine.Advance(0.2);
    EXPECT_EQ(T.Rings.size(), 1u);

    engine::Time::SetScale(0.f);
    T.Invoke("Ring", 0.1f);
    T.StartCoroutine(T.GameWait(0.1f));
    T.StartCoroutine(T.RealWait(0.1f));
    Engine.Advance(5);
    EXPECT_EQ(T.Rings.size(), 1u);                        // game time stands still
    EXPECT_EQ(T.Marks, std::vector<std::string>{"real"}); // real time goes on
    EXPECT_EQ(engine::Time::DeltaTime(), 0.f);
    EXPECT_GT(engine::Time::UnscaledDeltaTime(), 0.f);

    engine::Time::SetScale(1.f);
    Engine.Advance(0.2);
    EXPECT_EQ(T.Rings.size(), 2u);
    EXPECT_EQ(T.Marks, (std::vector<std::string>{"real", "game"}));
}

TEST_F(TimeTest, SequenceStepsThroughItsWaits) {
    T.StartCoroutine(T.Steps());
    EXPECT_EQ(T.Marks, std::vector<std::string>{"begin"}); // runs at once up to the first wait
    Engine.Frame();
    EXPECT_EQ(T.Marks, (std::vector<std::string>{"begin", "frame"}));
    Engine.Advance(1);
    EXPECT_EQ(T.Marks.size(), 2u);
    T.Ready = true;
    Engine.Frame();
    EXPECT_EQ(T.Marks.back(), "ready");
    Engine.Advance(0.4);
    EXPECT_EQ(T.Marks.back(), "ready");
    Engine.Advance(0.2);
    EXPECT_EQ(T.Marks, (std::vector<std::string>{"begin", "frame", "ready", "game", "end"}));
    EXPECT_EQ(Engine.Services.Objects.RunningCoroutines(), 0u);
}

TEST_F(TimeTest, SequencesAndCallsStopWithTheirComponent) {
    T.StartCoroutine(T.GameWait(0.5f));
    T.Owner().SetActive(false); // leaving the active hierarchy stops sequences
    T.Owner().SetActive(true);
    Engine.Advance(1);
    EXPECT_TRUE(T.Marks.empty());

    const auto id = T.StartCoroutine(T.GameWait(0.5f));
    T.StopCoroutine(id);
    T.Invoke("Ring", 0.5f);
    T.CancelInvoke("Ring");
    Engine.Advance(1);
    EXPECT_TRUE(T.Marks.empty());
    EXPECT_TRUE(T.Rings.empty());

    T.Invoke("Ring", 0.5f);
    T.StartCoroutine(T.GameWait(0.5f));
    engine::GameObject::Destroy(&T.Owner());
    Engine.Advance(1); // neither runs on a destroyed component (no crash either)
    EXPECT_EQ(Engine.Services.Objects.RunningCoroutines(), 0u);
}

TEST_F(TimeTest, UnknownMethodIsReportedNotCalled) {
    T.Invoke("NoSuchMethod", 0.f);
    Engine.Frame();
    EXPECT_TRUE(T.Rings.empty());
    EXPECT_TRUE(T.CallMethod("Ring"));
    EXPECT_FALSE(T.CallMethod("NoSuchMethod"));
}

} // namespace
