#pragma once
// Plugs the installed native services into the frame loop: their Update runs once a frame,
// after input, so due reminders and dialog queues move on while the game runs, and their
// EndFrame after drawing, so the frame's changes to the reminder file are written once.
#include "engine/app/Engine.h"
#include "platform/native/NativeServices.h"

namespace platform {

class NativeServicesFrame : public engine::EngineSystem {
public:
    void PollEvents() override { NativeServices::Current().Update(); }
    void EndFrame() override { NativeServices::Current().EndFrame(); }
};

} // namespace platform
