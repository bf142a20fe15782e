#pragma once
// Plugs the installed native services into the frame loop: their Update runs once a frame,
// after input, so due reminders and dialog queues move on while the game runs.
#include "engine/app/Engine.h"
#include "platform/native/NativeServices.h"

namespace platform {

class NativeServicesFrame : public engine::EngineSystem {
public:
    void PollEvents() override { NativeServices::Current().Update(); }
};

} // namespace platform
