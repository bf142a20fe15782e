#pragma once
// A headless run of the game with the animation pass and the (null) audio backend plugged in,
// stepped frame by frame; the fader comes with the game manager.
#include "support/GameTestRun.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSystem.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "game/core/GameManager.h"
#include "game/scenes/FadeOverlay.h"
#include "game/scenes/FadeSystem.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace fronttest {

class FrontRun : public testsupport::GameTestRun {
public:
    explicit FrontRun(int width = 1280, int height = 720)
        : GameTestRun(SLAPDUEL_SOURCE_DIR "/resources", width, height) {
        if (!Engine->FindSystem<engine::AnimationSystem>()) Engine->AddSystem<engine::AnimationSystem>();
        if (!Engine->FindSystem<engine::AudioSystem>()) Engine->AddSystem<engine::AudioSystem>(false);
    }
    engine::Engine& Eng() { return *Engine; }
    engine::World& World() { return Engine->Services.Objects; }

    // Frames until `done` holds (true) or `seconds` of frames have run (false).
    bool StepUntil(const std::function<bool()>& done, double seconds = 5.0) {
        const int frames = static_cast<int>(seconds * 60.0);
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            Engine->Frame();
        }
        return done();
    }
};

inline Halcyra::Loomcraft::FadeOverlay* Overlay() {
    auto* fader = Halcyra::Loomcraft::FadeSystem::Instance();
    return fader ? fader->Owner().GetComponentInChildren<Halcyra::Loomcraft::FadeOverlay>(true) : nullptr;
}

inline std::string OverlayState() {
    auto* fader = Halcyra::Loomcraft::FadeSystem::Instance();
    auto* anim = fader ? fader->fadeAnim.Get() : nullptr;
    return anim ? anim->CurrentStateName() : std::string("<none>");
}

// A mixer parameter's value (-1 when it cannot be read, which fails the test).
inline float MixerValue(const char* parameter) {
    float value = -1.f;
    EXPECT_TRUE(engine::AudioMixer::Get().GetFloat(parameter, value)) << parameter;
    return value;
}

} // namespace fronttest
