#pragma once
// Plugs the run's native services into it: owns them, makes them NativeServices::Current()
// while they live, runs their Update once a frame after input, so due reminders and dialog
// queues move on while the game runs, and their EndFrame after drawing, so the changes to the
// reminder file are written once, when the game pauses (and when the run ends).
//
//   eng.AddSystem<platform::NativeServicesFrame>(std::make_unique<platform::DesktopNativeServices>());
#include "engine/app/Engine.h"
#include "platform/native/NativeServices.h"

#include <memory>

namespace platform {

class NativeServicesFrame : public engine::EngineSystem {
public:
    // `services` must not be null: a run without native services is a programming error.
    explicit NativeServicesFrame(std::unique_ptr<NativeServices> services);
    ~NativeServicesFrame() override;
    NativeServicesFrame(const NativeServicesFrame&) = delete;
    NativeServicesFrame& operator=(const NativeServicesFrame&) = delete;

    void PollEvents() override { NativeServices::Current().Update(); }
    void EndFrame() override { NativeServices::Current().EndFrame(); }
    bool IdleUntil(engine::IdleHorizon& horizon) const override {
        return NativeServices::Current().IdleUntil(horizon);
    }

    NativeServices& Services() const { return *Owned; }
    // Puts `services` in place of the owned ones (the run is set up again) and hands those back.
    std::unique_ptr<NativeServices> Replace(std::unique_ptr<NativeServices> services);

private:
    std::unique_ptr<NativeServices> Owned;
};

} // namespace platform
