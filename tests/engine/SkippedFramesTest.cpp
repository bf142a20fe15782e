// Skipping the unseen frames in which nothing happens: the same run played frame by frame and
// played with skips must see every delayed call, timed wait, clip event, exit time and on/off
// switch of a clip on the same frame, and end with bit-identical clocks.
#include "engine/anim/Animator.h"
#include "support/TestClips.h"
#include "engine/app/Engine.h"
#include "engine/app/SimulationSystems.h"
#include "engine/object/GameObject.h"
#include "engine/object/MethodRegistry.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/time/Time.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>

using namespace engine;

namespace {

std::string Seen; // "frame:what" for everything that happened, in order

void Note(const std::string& what) {
    std::ostringstream line;
    line.precision(17);
    line << Time::FrameCount() << ":" << what << "@" << Time::Now() << " ";
    Seen += line.str();
}

// Sets the fighter's slap going now and then, watches it from Update only while told to, and
// runs a timed sequence on both clocks.
class Referee : public Component {
    SD_COMPONENT(Referee)
public:
    int Rounds = 0;
    bool Watching = false;
    void Start() override {
        Invoke("Slap", 0.35f);
        StartCoroutine(Rhythm());
    }
    void Update() override {
        if (Watching) Note("watch");
    }
    bool IdleUntil(IdleHorizon&) const override { return !Watching; }

    Animator* Banner = nullptr;
    void Slap() {
        Note("slap");
        if (auto* anim = Owner().GetComponent<Animator>()) anim->SetTrigger("Punch");
        if (Banner && Rounds % 2 == 1) Banner->SetTrigger("Lower");
        if (++Rounds < 6) Invoke("Slap", 1.7f + 0.13f * static_cast<float>(Rounds));
    }
    void Hit() { Note("hit"); }
    void Step() { Note("step"); }
    void Blink() { Note("blink"); }

private:
    Coroutine Rhythm() {
        for (int i = 0; i < 4; ++i) {
            co_await WaitForSeconds{0.9f};
            Note("game-wait");
            co_await WaitForSecondsRealtime{1.1f};
            Note("real-wait");
        }
        Watching = true; // a stretch of frames that must all be played
        co_await WaitForSeconds{0.5f};
        Watching = false;
        Note("watched");
    }
};
const bool RefereeMethods = RegisterMethods<Referee>(
    {{"Slap", &Referee::Slap}, {"Hit", &Referee::Hit}, {"Step", &Referee::Step}, {"Blink", &Referee::Blink}});

// Says when the clip switches its object on and off.
class Lid : public Component {
    SD_COMPONENT(Lid)
public:
    void OnEnable() override { Note("lid-on"); }
    void OnDisable() override { Note("lid-off"); }
};

// The banner's flag, which its clips keep on or leave at rest (off).
class Flag : public Component {
    SD_COMPONENT(Flag)
public:
    void OnEnable() override { Note("flag-on"); }
    void OnDisable() override { Note("flag-off"); }
};

using testsupport::Clip;

std::shared_ptr<AnimatorController> BannerController() {
    // The raised loop holds the flag on at every key; lowered, no curve keeps it, so it goes
    // back to its rest value (off) once the cross-fade is halfway.
    AnimationCurve flag{.Target = "Flag", .Property = CurveProperty::Active, .Keys = {{0.f, 1.f}, {0.9f, 1.f}},
                        .Smooth = false};
    auto c = std::make_shared<AnimatorController>();
    c->Parameters = {{"Lower", AnimatorParameterType::Trigger}};
    c->States = {{"Up", Clip("Up", 0.9f, true, {}, {flag})}, {"Down", Clip("Down", 0.7f, false)}};
    c->Transitions = {
        {.From = "Up", .To = "Down", .Conditions = {{"Lower", ConditionMode::If}}, .Duration = 0.4f},
        {.From = "Down", .To = "Up", .HasExitTime = true, .ExitTime = 1.f, .Duration = 0.5f},
    };
    c->DefaultState = "Up";
    return c;
}

std::shared_ptr<AnimatorController> FighterController() {
    // The idle loop blinks (an eyelid switched on and off) and steps; the slap hits, then goes
    // back at its exit time.
    AnimationCurve lid{.Target = "Lid",
                       .Property = CurveProperty::Active,
                       .Keys = {{0.f, 0.f}, {0.61f, 0.f}, {0.62f, 1.f}, {0.7f, 1.f}, {0.71f, 0.f}},
                       .Smooth = false};
    auto idle = Clip("Idle", 1.3f, true, {{0.2f, "Step"}, {0.65f, "Blink"}}, {lid});
    auto slap = Clip("Slap", 0.8f, false, {{0.37f, "Hit"}});
    auto c = std::make_shared<AnimatorController>();
    c->Parameters = {{"Punch", AnimatorParameterType::Trigger}};
    c->States = {{"Idle", idle}, {"Slap", slap, 1.25f}};
    c->Transitions = {
        {.From = "Idle", .To = "Slap", .Conditions = {{"Punch", ConditionMode::If}}, .Duration = 0.3f},
        {.From = "Slap", .To = "Idle", .HasExitTime = true, .ExitTime = 0.9f, .Duration = 0.6f},
    };
    c->DefaultState = "Idle";
    return c;
}

struct Outcome {
    std::string Seen;
    double Game = 0, Real = 0;
    long long Frames = 0;
    std::string State;
    float Normalized = 0;
    bool LidShown = false;
    std::vector<Particle> Sparks;
    int Skipped = 0;
};

// Plays `frames` unseen frames, skipping what can be skipped when `skip` is set.
Outcome Play(int frames, bool skip) {
    Seen.clear();
    Outcome out;
    {
        Engine eng;
        AddSimulationSystems(eng);
        auto* fighter = GameObject::Create("Fighter");
        auto* lid = GameObject::Create("Lid", fighter);
        lid->AddComponent<Lid>();
        lid->SetActive(false);
        auto& anim = fighter->AddComponent<Animator>();
        anim.Controller = FighterController();
        auto* banner = GameObject::Create("Banner");
        auto* flag = GameObject::Create("Flag", banner);
        flag->AddComponent<Flag>();
        flag->SetActive(false);
        auto& bannerAnim = banner->AddComponent<Animator>();
        bannerAnim.Controller = BannerController();
        fighter->AddComponent<Referee>().Banner = &bannerAnim;
        ParticleDef dust;
        dust.Loop = true;
        dust.Duration = 0.5f;
        dust.Burst = 3;
        dust.RatePerSecond = 7.f;
        dust.Gravity = 2.f;
        fighter->AddComponent<ParticleSystem>(dust).Play();

        while (Time::FrameCount() < frames) {
            const int left = frames - static_cast<int>(Time::FrameCount());
            if (skip && left > 1) out.Skipped += eng.SkipIdleFrames(left - 1);
            eng.UnseenFrame();
        }
        out.Game = Time::Now();
        out.Real = Time::RealNow();
        out.Frames = Time::FrameCount();
        out.State = anim.CurrentStateName();
        out.Normalized = anim.NormalizedTime();
        out.LidShown = lid->ActiveSelf();
        out.Sparks = fighter->GetComponent<ParticleSystem>()->Particles();
    }
    out.Seen = Seen;
    return out;
}

bool SameBits(const Particle& a, const Particle& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(SkippedFrames, LandEveryEventOnTheSameFrameAsPlayingEachOne) {
    constexpr int Frames = 1500;
    const Outcome stepped = Play(Frames, false);
    const Outcome skipped = Play(Frames, true);

    EXPECT_EQ(skipped.Seen, stepped.Seen);
    EXPECT_NE(stepped.Seen.find("hit"), std::string::npos);
    EXPECT_NE(stepped.Seen.find("blink"), std::string::npos);
    EXPECT_NE(stepped.Seen.find("lid-on"), std::string::npos);
    EXPECT_NE(stepped.Seen.find("watch@"), std::string::npos);
    EXPECT_NE(stepped.Seen.find("flag-off"), std::string::npos);
    EXPECT_NE(stepped.Seen.find("flag-on"), stepped.Seen.rfind("flag-on")) << "raised again after lowering";
    EXPECT_EQ(skipped.Frames, stepped.Frames);
    // Bit for bit: the clocks are summed frame by frame either way.
    EXPECT_EQ(std::memcmp(&skipped.Game, &stepped.Game, sizeof(double)), 0)
        << skipped.Game << " " << stepped.Game;
    EXPECT_EQ(std::memcmp(&skipped.Real, &stepped.Real, sizeof(double)), 0);
    EXPECT_EQ(skipped.State, stepped.State);
    EXPECT_EQ(std::memcmp(&skipped.Normalized, &stepped.Normalized, sizeof(float)), 0)
        << skipped.Normalized << " " << stepped.Normalized;
    EXPECT_EQ(skipped.LidShown, stepped.LidShown);
    ASSERT_EQ(skipped.Sparks.size(), stepped.Sparks.size());
    for (std::size_t i = 0; i < stepped.Sparks.size(); ++i)
        EXPECT_TRUE(SameBits(skipped.Sparks[i], stepped.Sparks[i])) << i;

    EXPECT_EQ(stepped.Skipped, 0);
    EXPECT_GT(skipped.Skipped, Frames / 2) << "most of this run is waiting";
}

// A component that updates every frame and says nothing about it.
class Ticker : public Component {
    SD_COMPONENT(Ticker)
public:
    int Ticks = 0;
    void Update() override { ++Ticks; }
};

TEST(SkippedFrames, NoneWhileSomethingMayActInTheNextFrame) {
    Engine eng;
    AddSimulationSystems(eng);
    Seen.clear();
    auto* holder = GameObject::Create("Holder");
    eng.UnseenFrame();
    EXPECT_GT(eng.SkipIdleFrames(100), 0) << "an empty world waits";

    auto& ticker = holder->AddComponent<Ticker>();
    eng.UnseenFrame();
    EXPECT_EQ(eng.SkipIdleFrames(100), 0) << "an update that declares nothing is played";
    ticker.SetEnabled(false);
    EXPECT_GT(eng.SkipIdleFrames(100), 0);

    eng.Services.InputState.PressKey("space");
    EXPECT_EQ(eng.SkipIdleFrames(100), 0) << "a key down this frame";
    eng.UnseenFrame();

    holder->AddComponent<Referee>(); // its start is due
    EXPECT_EQ(eng.SkipIdleFrames(100), 0);
    eng.UnseenFrame();
    const double started = Time::Now();
    EXPECT_EQ(eng.SkipIdleFrames(1000, [&](double now) { return now < started + 0.04; }), 2)
        << "never to a frame the caller does not want skipped";
    const int skipped = eng.SkipIdleFrames(1000);
    EXPECT_GT(skipped, 10);
    EXPECT_LT(Time::Now(), started + 0.35) << "and never to the frame of the first delayed call";
    EXPECT_EQ(eng.SkipIdleFrames(1000), 0);
    const std::string before = Seen;
    eng.UnseenFrame();
    EXPECT_NE(Seen.find("slap", before.size()), std::string::npos) << Seen;
}

} // namespace
