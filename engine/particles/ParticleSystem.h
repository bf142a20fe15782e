#pragma once
// A particle effect: bursts and/or a steady rate of sprites or dots that fly, fall, grow or
// shrink and fade. Simulated on game time in Update; drawn by the renderer in world space.
// Play on an emitter that is already emitting changes nothing; on a stopped one it starts
// a new play (its burst) while the old particles finish. A hidden emitter stops and clears.
// Each emitter draws from its own random stream, so effects never shift the game's draws.
#include "engine/core/Math.h"
#include "engine/object/Component.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace engine {

struct ParticleDef {
    std::string Sprite{}; // resource path; empty draws soft dots
    Color StartColor{};
    Color EndColor = Color::Rgba(255, 255, 255, 0);
    float Duration = 1.f; // emission time of one play
    bool Loop = false;
    int Burst = 20;          // emitted at the start of each play
    float RatePerSecond = 0; // emitted continuously while playing
    float LifetimeMin = 0.4f, LifetimeMax = 0.8f;
    float SpeedMin = 1.f, SpeedMax = 3.f; // world units per second
    float Direction = 90.f;               // degrees, 90 is up
    float Spread = 360.f;                 // degrees around Direction
    float StartSize = 0.2f, EndSize = 0.05f;
    float Gravity = 0.f; // world units per second², downwards
    float SpinMax = 0.f; // degrees per second
    int SortingOrder = 50;
};

struct Particle {
    Vec2 Position, Velocity;
    float Age = 0, Lifetime = 1, Rotation = 0, Spin = 0;
};

class ParticleSystem : public Component {
    SD_COMPONENT(ParticleSystem)
public:
    ParticleSystem() = default;
    explicit ParticleSystem(ParticleDef def) : Def(std::move(def)) {}
    ParticleDef Def;
    bool PlayOnAwake = false;

    void Play();
    void Stop(bool clear = false); // stops emitting; live particles finish unless cleared
    void Clear();
    // Emitting, or particles still alive.
    bool IsPlaying() const { return Emitting || !Live.empty(); }
    const std::vector<Particle>& Particles() const { return Live; }
    bool IsEmitting() const { return Emitting; }
    // Size and colour of a particle at its age (the renderer's view of "over life").
    float SizeOf(const Particle& p) const;
    Color ColorOf(const Particle& p) const;
    // Live particles are capped; the oldest make room.
    std::size_t MaxParticles = 500;

    void Awake() override;
    void Update() override;
    // The effect reads and changes nothing but itself: skipped frames are simulated here.
    bool IdleUntil(IdleHorizon&) const override { return true; }
    void SkipFrames(float dt, float unscaledDt, int frames) override;
    void OnDisable() override;

    // Advances the effect by `dt` game seconds (Update calls it with the frame's time).
    void Simulate(float dt);

private:
    void Emit(int count);
    std::vector<Particle> Live{};
    bool Emitting = false;
    float Elapsed = 0, RateCarry = 0;
    std::minstd_rand Rng;
    bool Seeded = false;
};

} // namespace engine
