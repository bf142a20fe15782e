/*
 * Registers the SDK with the engine context on construction and withdraws it on destruction if the
 * context still exists.
 */
#include "platform/attribution/AttributionFrame.h"

#include "engine/core/Context.h"

namespace platform {

AttributionFrame::AttributionFrame(std::unique_ptr<Attribution> sdk) : Owned(std::move(sdk)) {
    engine::Context::Current().Provide<Attribution>(*Owned);
}

AttributionFrame::~AttributionFrame() {
    if (engine::Context::Exists()) engine::Context::Current().Withdraw<Attribution>(*Owned);
}

} // namespace platform
