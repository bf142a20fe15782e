#pragma once
// Plugs an ad-mediation SDK into the run: owns it, makes it the run's AdMediation::Current()
// while it lives, and ticks it once a frame after input (so a tap on an ad's control this
// frame is seen), raising the events queued on earlier frames before the game's updates.
//
//   eng.AddSystem<platform::AdMediationFrame>(std::make_unique<platform::NullAdMediation>());
//
// Tests of a bare context may make one directly and call PollEvents to step it.
#include "engine/app/Engine.h"
#include "platform/mediation/AdMediation.h"

#include <memory>

namespace platform {

class AdMediationFrame : public engine::EngineSystem {
public:
    explicit AdMediationFrame(std::unique_ptr<AdMediation> sdk);
    ~AdMediationFrame() override;
    AdMediationFrame(const AdMediationFrame&) = delete;
    AdMediationFrame& operator=(const AdMediationFrame&) = delete;

    void PollEvents() override;
    bool IdleUntil(engine::IdleHorizon& horizon) const override { return Owned->IdleUntil(horizon); }
    void SkipFrames(float, float unscaledDt, int frames) override { Owned->SkipFrames(unscaledDt, frames); }
    AdMediation& Sdk() const { return *Owned; }

private:
    std::unique_ptr<AdMediation> Owned;
};

} // namespace platform
