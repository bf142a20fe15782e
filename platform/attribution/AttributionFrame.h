#pragma once
// Plugs an install-attribution SDK into the run: owns it, makes it the run's
// Attribution::Current() while it lives, and lets it hear back from its reports once a frame.
//
//   eng.AddSystem<platform::AttributionFrame>(std::make_unique<platform::NullAttribution>());
#include "engine/app/Engine.h"
#include "platform/attribution/Attribution.h"

#include <memory>

namespace platform {

class AttributionFrame : public engine::EngineSystem {
public:
    explicit AttributionFrame(std::unique_ptr<Attribution> sdk);
    ~AttributionFrame() override;
    AttributionFrame(const AttributionFrame&) = delete;
    AttributionFrame& operator=(const AttributionFrame&) = delete;

    void EndFrame() override { Owned->Update(); }
    bool IdleUntil(engine::IdleHorizon& horizon) const override { return Owned->IdleUntil(horizon); }
    Attribution& Sdk() const { return *Owned; }

private:
    std::unique_ptr<Attribution> Owned;
};

} // namespace platform
