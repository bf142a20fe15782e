#pragma once
// Plugs the installed analytics SDK into the frame loop: its Update runs once a frame, with
// the input, and reads what the web requests brought in the frame before, so batches move on
// while the game runs and no frame ever waits on the network.
#include "engine/app/Engine.h"
#include "platform/analytics/Analytics.h"

namespace platform {

class AnalyticsFrame : public engine::EngineSystem {
public:
    void PollEvents() override { Analytics::Current().Update(); }
    bool IdleUntil(engine::IdleHorizon& horizon) const override {
        return Analytics::Current().IdleUntil(horizon);
    }
};

} // namespace platform
