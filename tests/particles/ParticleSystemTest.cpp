// Particle effects stepped by the real engine frame on game time.
#include "engine/particles/ParticleSystem.h"
#include "engine/app/Engine.h"
#include "engine/core/Random.h"
#include "engine/object/GameObject.h"
#include "engine/time/Time.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// The engine is declared before Head, so it already exists when the object is created. Add puts
// the effect on Head, which makes Head's position the emitter's.
struct ParticleFixture : ::testing::Test {
    Engine Eng;
    GameObject* Head = GameObject::Create("Head");
    ParticleSystem& Add(ParticleDef def) { return Head->AddComponent<ParticleSystem>(std::move(def)); }
};

TEST_F(ParticleFixture, BurstPlaysThenFinishesOnItsOwn) {
    auto& fx = Add({.Duration = 1.f, .Burst = 10, .LifetimeMin = 0.5f, .LifetimeMax = 0.5f});
    EXPECT_FALSE(fx.IsPlaying());
    fx.Play();
    EXPECT_TRUE(fx.IsPlaying());
    EXPECT_EQ(fx.Particles().size(), 10u);
    // At 0.6 s the particles, which live 0.5 s, are gone, but the effect lasts 1 s. It counts as
    // playing until both are over, at 1.1 s here.
    Eng.Advance(0.6);
    EXPECT_TRUE(fx.Particles().empty());
    EXPECT_TRUE(fx.IsPlaying()) << "still within its duration";
    Eng.Advance(0.5);
    EXPECT_FALSE(fx.IsPlaying());
}

TEST_F(ParticleFixture, StopLetsLiveParticlesFinishAndStopWithClearEndsAtOnce) {
    auto& fx = Add({.Duration = 5.f, .Burst = 5, .LifetimeMin = 0.5f, .LifetimeMax = 0.5f});
    fx.Play();
    Eng.Advance(0.1);
    // Stop ends only the emission. The burst is 0.1 s old and keeps the effect playing until its
    // 0.5 s are up.
    fx.Stop();
    EXPECT_TRUE(fx.IsPlaying());
    EXPECT_FALSE(fx.IsEmitting());
    Eng.Advance(0.5);
    EXPECT_FALSE(fx.IsPlaying());

    fx.Play();
    fx.Stop(true);
    EXPECT_FALSE(fx.IsPlaying());
    EXPECT_TRUE(fx.Particles().empty());
}

TEST_F(ParticleFixture, PlayWhileEmittingChangesNothingAndRestartsOnceStopped) {
    // The 3 s lifetime outlasts the 1 s duration, so at 1.2 s emission has ended with all four
    // particles alive, and the next Play adds four more.
    auto& fx = Add({.Duration = 1.f, .Burst = 4, .LifetimeMin = 3.f, .LifetimeMax = 3.f});
    fx.Play();
    fx.Play();
    EXPECT_EQ(fx.Particles().size(), 4u);
    Eng.Advance(1.2); // emission over, particles alive
    EXPECT_TRUE(fx.IsPlaying());
    fx.Play();
    EXPECT_EQ(fx.Particles().size(), 8u) << "a new play bursts beside the finishing one";
}

TEST_F(ParticleFixture, RateAndLoopKeepEmitting) {
    // No particle dies within the one second tested, so the live count equals the number born: 6
    // from bursts and 30 from the rate. The margin of 2 allows for a burst or particle that falls
    // right on the last step.
    auto& fx = Add({.Duration = 0.5f,
                    .Loop = true,
                    .Burst = 2,
                    .RatePerSecond = 30.f,
                    .LifetimeMin = 10.f,
                    .LifetimeMax = 10.f});
    fx.Play();
    Eng.Advance(1.0);
    // Bursts at 0, 0.5 and 1.0 and 30 a second in between.
    EXPECT_NEAR(static_cast<int>(fx.Particles().size()), 2 * 3 + 30, 2);
    EXPECT_TRUE(fx.IsEmitting());
}

TEST_F(ParticleFixture, ParticlesFlyFallSpinAndChangeOverLife) {
    Head->Local.LocalPosition = {2.f, 1.f};
    // Equal minimum and maximum values and no spread take out the randomness, so the path can be
    // worked out by hand.
    auto& fx = Add({.StartColor = Color::Rgba(255, 0, 0, 255),
                    .EndColor = Color::Rgba(0, 0, 255, 0),
                    .Burst = 1,
                    .LifetimeMin = 2.f,
                    .LifetimeMax = 2.f,
                    .SpeedMin = 3.f,
                    .SpeedMax = 3.f,
                    .Direction = 0.f,
                    .Spread = 0.f,
                    .StartSize = 1.f,
                    .EndSize = 0.f,
                    .Gravity = 10.f,
                    .SpinMax = 0.f});
    fx.Play();
    EXPECT_EQ(fx.Particles()[0].Position, Vec2(2.f, 1.f)) << "born at the emitter";
    Eng.Advance(1.0);
    const Particle& p = fx.Particles().at(0);
    // From X = 2 at speed 3 for one second gives 5. Gravity pulls Y down by 10 * 1 * 1 / 2 = 5,
    // with a wider margin because the fall is summed frame by frame.
    EXPECT_NEAR(p.Position.X, 5.f, 1e-3f);
    EXPECT_NEAR(p.Position.Y, 1.f - 5.f, 0.1f);
    // One second is half of the 2 s life, so size and colour stand midway between start and end:
    // 0.5, and about 127 in each changing channel.
    EXPECT_NEAR(fx.SizeOf(p), 0.5f, 0.01f);
    Color c = fx.ColorOf(p);
    EXPECT_NEAR(c.R, 127, 2);
    EXPECT_NEAR(c.B, 127, 2);
    EXPECT_NEAR(c.A, 127, 2);
}

TEST_F(ParticleFixture, RunsOnGameTimeAndAHiddenEffectStopsAndClears) {
    auto& fx = Add({.Burst = 3, .LifetimeMin = 0.5f, .LifetimeMax = 0.5f});
    fx.Play();
    // Two seconds would end these particles four times over if they ran on real time. The scale is
    // shared by the whole game, so it goes back to 1 before the next part.
    Time::SetScale(0.f);
    Eng.Advance(2.0);
    EXPECT_EQ(fx.Particles().size(), 3u) << "paused with the game";
    EXPECT_FLOAT_EQ(fx.Particles()[0].Age, 0.f);
    Time::SetScale(1.f);

    Head->SetActive(false);
    EXPECT_FALSE(fx.IsPlaying());
    fx.Play();
    EXPECT_FALSE(fx.IsPlaying()) << "a hidden effect does not play";
    Head->SetActive(true);
    fx.Play();
    EXPECT_TRUE(fx.IsPlaying());
}

TEST_F(ParticleFixture, PlayOnAwakeAndTheGamesRandomStreamIsLeftAlone) {
    // Takes the first value of the seeded stream, then seeds again. If creating particles drew
    // from the game's generator, the last line would get a later value.
    Random::Seed(7);
    const float expected = Random::Value();
    Random::Seed(7);
    GameObject* spark = GameObject::Create("Spark", nullptr);
    auto& fx = spark->AddComponent<ParticleSystem>();
    EXPECT_FALSE(fx.IsPlaying());
    GameObject* confetti = GameObject::Create("Confetti");
    // The object is hidden while it is set up, so PlayOnAwake is already true when it is shown and
    // the effect starts.
    confetti->SetActive(false);
    auto& auto_ = confetti->AddComponent<ParticleSystem>(ParticleDef{.Burst = 50});
    auto_.PlayOnAwake = true;
    confetti->SetActive(true);
    EXPECT_EQ(auto_.Particles().size(), 50u);
    EXPECT_FLOAT_EQ(Random::Value(), expected);
}

} // namespace
