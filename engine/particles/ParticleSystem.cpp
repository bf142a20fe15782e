/*
 * Runs a particle effect on the CPU: a play is started, each tick ages and moves the live
 * particles, and new ones are then added from a burst and a steady rate. Update feeds one frame's
 * time into Simulate, while SkipFrames replays several frames through the same path. Emission and
 * particle life are separate, so an effect can stop emitting and still count as playing until its
 * last particle expires.
 */
#include "engine/particles/ParticleSystem.h"

#include "engine/core/Random.h"
#include "engine/object/GameObject.h"
#include "engine/physics/WorldTransform.h"
#include "engine/time/Time.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
// An empty or reversed range returns the lower bound without drawing from the generator.
float Uniform(std::minstd_rand& rng, float a, float b) {
    if (b <= a) return a;
    return a + (b - a) * std::uniform_real_distribution<float>(0.f, 1.f)(rng);
}
std::uint8_t Mix(std::uint8_t a, std::uint8_t b, float t) {
    return static_cast<std::uint8_t>(
        std::lround(static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * t));
}
} // namespace

void ParticleSystem::Awake() {
    if (PlayOnAwake) Play();
}

void ParticleSystem::Play() {
    if (!gameObject() || !IsActiveAndEnabled()) return; // a hidden effect does not play
    if (Emitting) return;
    if (!Seeded) {
        // Seeded once, from the global seed mixed with this component's id, so emitters differ
        // from each other and later plays continue the stream instead of repeating it.
        Rng.seed(static_cast<std::uint32_t>(Random::CurrentSeed() ^ (Id() * 0x9E3779B97F4A7C15ull)) | 1u);
        Seeded = true;
    }
    Emitting = true;
    Elapsed = 0;
    RateCarry = 0;
    Emit(Def.Burst);
}

void ParticleSystem::Stop(bool clear) {
    Emitting = false;
    if (clear) Clear();
}

void ParticleSystem::Clear() {
    Live.clear();
}

void ParticleSystem::OnDisable() {
    Stop(true);
}

void ParticleSystem::Update() {
    Simulate(Time::DeltaTime());
}

void ParticleSystem::SkipFrames(float dt, float, int frames) {
    if (!IsPlaying()) return;
    for (int i = 0; i < frames && IsPlaying(); ++i)
        Simulate(dt);
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0.f) return;
    // Existing particles move before emission, so those born in this call stay at age zero until
    // the next one.
    for (auto& p : Live) {
        p.Age += dt;
        p.Velocity.Y -= Def.Gravity * dt;
        p.Position += p.Velocity * dt;
        p.Rotation += p.Spin * dt;
    }
    Live.erase(
        std::remove_if(Live.begin(), Live.end(), [](const Particle& p) { return p.Age >= p.Lifetime; }),
        Live.end());
    if (!Emitting) return;

    float duration = std::max(Def.Duration, 1e-3f);
    float left = dt;
    // A tick that crosses the end of a play is split there. With duration 1, Elapsed 0.9 and dt
    // 0.3, the first step is 0.1; a looping effect then bursts and spends the remaining 0.2 in its
    // next round, while any other stops.
    while (left > 0.f && Emitting) {
        float step = std::min(left, duration - Elapsed);
        RateCarry += Def.RatePerSecond * step;
        // The fraction is carried over so low rates still emit: at 10 per second and ticks of
        // 0.25, 2.5 gives 2 now, and the left-over 0.5 makes 3 next time.
        int due = static_cast<int>(RateCarry);
        RateCarry -= static_cast<float>(due);
        Emit(due);
        Elapsed += step;
        left -= step;
        if (Elapsed >= duration - 1e-6f) {
            if (Def.Loop) {
                Elapsed = 0;
                Emit(Def.Burst); // each loop opens with its burst
            } else {
                Emitting = false;
            }
        }
    }
}

void ParticleSystem::Emit(int count) {
    if (count <= 0 || MaxParticles == 0) return;
    const Vec2 origin = gameObject() ? WorldTransformOf(Owner()).Position : Vec2{};
    for (int i = 0; i < count; ++i) {
        if (Live.size() >= MaxParticles) Live.erase(Live.begin());
        Particle p;
        p.Position = origin;
        float angle = Def.Direction + Uniform(Rng, -0.5f, 0.5f) * Def.Spread;
        p.Velocity = Vec2{Uniform(Rng, Def.SpeedMin, Def.SpeedMax), 0.f}.Rotated(angle);
        // The floor keeps the lifetime above zero, as SizeOf and ColorOf divide by it.
        p.Lifetime = std::max(Uniform(Rng, Def.LifetimeMin, Def.LifetimeMax), 1e-3f);
        p.Spin = Uniform(Rng, -Def.SpinMax, Def.SpinMax);
        p.Rotation = Uniform(Rng, 0.f, 360.f);
        Live.push_back(p);
    }
}

float ParticleSystem::SizeOf(const Particle& p) const {
    return Lerp(Def.StartSize, Def.EndSize, Clamp01(p.Age / p.Lifetime));
}

Color ParticleSystem::ColorOf(const Particle& p) const {
    float t = Clamp01(p.Age / p.Lifetime);
    const Color &a = Def.StartColor, &b = Def.EndColor;
    return {Mix(a.R, b.R, t), Mix(a.G, b.G, t), Mix(a.B, b.B, t), Mix(a.A, b.A, t)};
}

} // namespace engine
