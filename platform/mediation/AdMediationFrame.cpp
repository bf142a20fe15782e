#include "platform/mediation/AdMediationFrame.h"

#include "engine/core/Context.h"
#include "engine/time/Time.h"

namespace platform {

AdMediationFrame::AdMediationFrame(std::unique_ptr<AdMediation> sdk) : Owned(std::move(sdk)) {
    engine::Context::Current().Provide<AdMediation>(*Owned);
}

AdMediationFrame::~AdMediationFrame() {
    if (engine::Context::Exists()) engine::Context::Current().Withdraw<AdMediation>(*Owned);
}

// Ads keep their own clock: they run on while the game's time is slowed or stopped.
void AdMediationFrame::PollEvents() { Owned->Tick(engine::Time::UnscaledDeltaTime()); }

} // namespace platform
