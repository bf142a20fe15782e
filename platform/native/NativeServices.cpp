#include "platform/native/NativeServices.h"

#include "platform/native/DesktopNativeServices.h"

#include <utility>

namespace platform {
namespace {
std::unique_ptr<NativeServices>& Installed() {
    static std::unique_ptr<NativeServices> services = std::make_unique<DesktopNativeServices>();
    return services;
}
} // namespace

NativeServices& NativeServices::Current() { return *Installed(); }

std::unique_ptr<NativeServices> NativeServices::Install(std::unique_ptr<NativeServices> services) {
    if (!services) services = std::make_unique<DesktopNativeServices>();
    return std::exchange(Installed(), std::move(services));
}

} // namespace platform
