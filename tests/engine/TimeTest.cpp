// Delayed calls and timed sequences on game time and real time, including time scale 0.
#include "engine/time/Time.h"
#include "engine/app/Engine.h"
#include "engine/object/GameObject.h"
#include "engine/object/MethodRegistry.h"
#include "engine/object/World.h"

#include <gtest/gtest.h>

namespace {

// Steps an engine by hand and checks when delayed calls and coroutine waits end, on scaled game
// time and on real time. Timer logs its calls and the steps its sequences reach, so tests compare
// those logs after each advance. The later tests end a component, its scene or its engine while a
// wait is pending, and count live Probe objects to see that whatever the sequence held is freed
// once. Invoke finds methods by name, so Ring has to be registered before a test uses it.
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
        // The wait owns a callable, so it is a named local rather than a temporary inside
        // co_await; the same goes for the nested sequence below. The teardown test checks that
        // temporaries of these kinds do not compile.
        engine::WaitUntil ready{[this] { return Ready; }};
        co_await ready;
        Marks.push_back("ready");
        auto nested = GameWait(0.5f);
        co_await nested; // a nested sequence runs to its end
        Marks.push_back("end");
    }
    bool Ready = false;
};

// Initialising a namespace-scope constant makes the registration run before the tests start,
// without a call in each of them.
const bool registered = engine::RegisterMethods<Timer>({{"Ring", &Timer::Ring}});

class TimeTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared, so the engine exists before the object and
    // its Timer are created in it.
    engine::Engine Engine{engine::EngineConfig{}};
    Timer& T = engine::GameObject::Create("Timer")->AddComponent<Timer>();
};

TEST_F(TimeTest, DelayedCallRunsOnceOnGameTime) {
    T.Invoke("Ring", 1.f);
    EXPECT_TRUE(T.IsInvoking("Ring"));
    Engine.Advance(0.9);
    EXPECT_TRUE(T.Rings.empty());
    // The two advances bracket the delay: 0.9 seconds is too early and 1.1 is past it.
    Engine.Advance(0.2);
    ASSERT_EQ(T.Rings.size(), 1u);
    // A call fires on a frame, not at the exact moment, so it may be late by up to one frame of
    // 1/60 second; the tiny extra absorbs rounding.
    EXPECT_NEAR(T.Rings[0], 1.0, 1.0 / 60 + 1e-6);
    EXPECT_FALSE(T.IsInvoking("Ring"));
    Engine.Advance(2);
    EXPECT_EQ(T.Rings.size(), 1u);
}

TEST_F(TimeTest, TimeScaleStretchesAndStopsGameTime) {
    engine::Time::SetScale(0.5f);
    T.Invoke("Ring", 1.f);
    // At half scale, one game second takes two real ones: 1.9 real seconds make 0.95 of game time,
    // and the next 0.2 bring it to 1.05.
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

    // The five stopped seconds counted for nothing, so the call and the game wait still need their
    // 0.1 seconds, which the 0.2 below covers.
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
    // A whole second of frames passes with the condition false, showing that this wait has no
    // timeout.
    Engine.Advance(1);
    EXPECT_EQ(T.Marks.size(), 2u);
    T.Ready = true;
    Engine.Frame();
    EXPECT_EQ(T.Marks.back(), "ready");
    // The nested wait is 0.5 seconds: 0.4 leaves it pending and 0.6 completes it, after which
    // "game" and then "end" are logged in turn.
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
    // One second is well past the 0.5-second wait, so an empty log shows that reactivating the
    // object does not revive a stopped sequence.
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
    // T may refer to a dead component from here on, so the check after the advance asks the engine
    // and leaves T alone.
    engine::GameObject::Destroy(&T.Owner());
    Engine.Advance(1); // neither runs on a destroyed component (no crash either)
    EXPECT_EQ(Engine.Services.Objects.RunningCoroutines(), 0u);
}

TEST_F(TimeTest, UnknownMethodIsReportedNotCalled) {
    // A delay of zero makes the call due by the next frame, so the unknown name is actually looked
    // up there.
    T.Invoke("NoSuchMethod", 0.f);
    Engine.Frame();
    EXPECT_TRUE(T.Rings.empty());
    EXPECT_TRUE(T.CallMethod("Ring"));
    EXPECT_FALSE(T.CallMethod("NoSuchMethod"));
}

} // namespace

namespace {

// Counts live copies, so a wait that frees what it owns twice (or never) shows as a count
// other than zero once its sequence is gone.
struct Probe {
    static inline int Live = 0;
    Probe() { ++Live; }
    // Copies count as well, because each one brings its own destructor call; otherwise an ordinary
    // copy would push the count below zero.
    Probe(const Probe&) { ++Live; }
    ~Probe() { --Live; }
};

// Whether `co_await T{...}` on a temporary compiles: waits that own something must not.
template <typename T>
concept AwaitedAsTemporary = requires(T&& t) { std::forward<T>(t).await_ready(); } ||
                             requires(T&& t) { std::forward<T>(t).operator co_await(); };

// Each sequence keeps a Probe alive across its wait and sets Resumed only beyond it. The timed
// waits last 5 seconds, shorter than the 6 the test advances, so a sequence that wrongly survived
// would be seen to resume.
class Waiter : public engine::Component {
    SD_COMPONENT(Waiter)
public:
    bool Resumed = false;

    engine::Coroutine Game() {
        Probe held;
        co_await engine::WaitForSeconds{5};
        Resumed = true;
    }
    engine::Coroutine Real() {
        Probe held;
        co_await engine::WaitForSecondsRealtime{5};
        Resumed = true;
    }
    engine::Coroutine Frame() {
        Probe held;
        co_await engine::NextFrame{};
        Resumed = true;
    }
    engine::Coroutine Until() {
        auto shared = std::make_shared<Probe>();
        engine::WaitUntil never{[shared] { return false; }};
        // Dropping the local pointer leaves the condition's capture as the owner, so the count
        // returns to zero only if the wait itself is destroyed properly.
        shared.reset();
        co_await never;
        Resumed = true;
    }
    // Two Probes are alive here, one in this sequence and one in the inner wait, so ending the
    // outer sequence has to free the inner one too.
    engine::Coroutine Nested() {
        Probe held;
        auto inner = Until();
        co_await inner;
        Resumed = true;
    }
};

enum class Teardown { Destroy, DestroyImmediate, SceneReplaced, Disabled, EngineShutDown };

struct PendingWaitCase {
    const char* Kind;
    engine::Coroutine (Waiter::*Sequence)();
    bool OwnsNothing; // a wait of this kind may stand in a co_await as a temporary
    bool TemporaryCompiles;
};

TEST(TimedSequenceTeardown, ComponentDestroyedWhileEachKindOfWaitIsPending) {
    const PendingWaitCase cases[] = {
        {"game time", &Waiter::Game, true, AwaitedAsTemporary<engine::WaitForSeconds>},
        {"real time", &Waiter::Real, true, AwaitedAsTemporary<engine::WaitForSecondsRealtime>},
        {"next frame", &Waiter::Frame, true, AwaitedAsTemporary<engine::NextFrame>},
        {"until a condition", &Waiter::Until, false, AwaitedAsTemporary<engine::WaitUntil>},
        {"nested sequence", &Waiter::Nested, false, AwaitedAsTemporary<engine::Coroutine>},
    };
    const std::pair<Teardown, const char*> ways[] = {{Teardown::Destroy, "Destroy"},
                                                     {Teardown::DestroyImmediate, "DestroyImmediate"},
                                                     {Teardown::SceneReplaced, "scene replaced"},
                                                     {Teardown::Disabled, "object disabled"},
                                                     {Teardown::EngineShutDown, "engine shut down"}};
    for (const auto& c : cases) {
        // g++ 12 destroys a temporary awaiter twice when its sequence is destroyed mid-wait, so
        // only awaiters that own nothing may be written as temporaries.
        EXPECT_EQ(c.TemporaryCompiles, c.OwnsNothing) << c.Kind;
        for (const auto& [way, wayName] : ways) {
            SCOPED_TRACE(std::string(c.Kind) + ", " + wayName);
            Probe::Live = 0;
            bool resumed = false;
            {
                // Held by pointer so that the shutdown case can destroy the engine in the middle
                // of the block; the other cases lose it at the closing brace.
                auto engine = std::make_unique<engine::Engine>(engine::EngineConfig{});
                auto* object = engine::GameObject::Create("Waiter");
                auto& w = object->AddComponent<Waiter>();
                w.StartCoroutine((w.*c.Sequence)());
                // Starting a sequence runs it up to its first wait, so its Probe is already alive.
                // This keeps the final zero from passing merely because nothing was ever created.
                EXPECT_GT(Probe::Live, 0);
                // A nested sequence does not add to this count: the outer one and the one it
                // awaits are counted as 1.
                EXPECT_EQ(engine->Services.Objects.RunningCoroutines(), 1u);
                switch (way) {
                case Teardown::Destroy: engine::GameObject::Destroy(object); break;
                case Teardown::DestroyImmediate: engine::GameObject::DestroyImmediate(object); break;
                case Teardown::SceneReplaced: engine->Services.Objects.ReplaceActiveScene("Next"); break;
                case Teardown::Disabled: object->SetActive(false); break;
                case Teardown::EngineShutDown: engine.reset(); break;
                }
                // Disabling is the one case that leaves the component alive, so it is the only one
                // where w may still be read. In the others, the Probe count carries the check.
                if (way == Teardown::Disabled) resumed = w.Resumed;
                if (engine) {
                    engine->Advance(6);
                    EXPECT_EQ(engine->Services.Objects.RunningCoroutines(), 0u);
                    if (way == Teardown::Disabled) resumed = w.Resumed;
                }
            }
            EXPECT_FALSE(resumed);
            // Checked after the block, once the engine is gone in every case. A count above zero
            // means something was not freed, and one below zero means it was freed twice.
            EXPECT_EQ(Probe::Live, 0); // what the sequence held is freed exactly once
        }
    }
}

} // namespace
