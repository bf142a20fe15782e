#include "platform/native/DesktopNativeServices.h"

#include "engine/core/Log.h"

namespace platform {

void DesktopNativeServices::RequestStoreReview() {
    engine::Log::Info("Native services: store review prompt requested (no store on the desktop build)");
}

} // namespace platform
