/*
 * Owns a native services object and keeps the context's registration in step with it. The
 * constructor provides it, Replace swaps owner and registration together, and the destructor
 * withdraws it if a context still exists. A null object stops the program before it can be
 * registered.
 */
#include "platform/native/NativeServicesFrame.h"

#include "engine/core/Context.h"
#include "engine/core/Log.h"

#include <cstdlib>
#include <utility>

namespace platform {
namespace {
std::unique_ptr<NativeServices> Checked(std::unique_ptr<NativeServices> services) {
    if (!services) {
        engine::Log::Error("the native services frame was given no services: a programming error, stopping");
        std::abort();
    }
    return services;
}
} // namespace

NativeServicesFrame::NativeServicesFrame(std::unique_ptr<NativeServices> services) : Owned(Checked(std::move(services))) {
    engine::Context::Current().Provide<NativeServices>(*Owned);
}

NativeServicesFrame::~NativeServicesFrame() {
    if (engine::Context::Exists()) engine::Context::Current().Withdraw<NativeServices>(*Owned);
}

std::unique_ptr<NativeServices> NativeServicesFrame::Replace(std::unique_ptr<NativeServices> services) {
    auto previous = std::exchange(Owned, Checked(std::move(services)));
    auto& context = engine::Context::Current();
    // `previous` still owns the old services, so they are alive while being withdrawn.
    context.Withdraw<NativeServices>(*previous);
    context.Provide<NativeServices>(*Owned);
    return previous;
}

} // namespace platform
