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

std::string_view ToString(ShareResult result) {
    switch (result) {
    case ShareResult::Closed: return "Closed";
    case ShareResult::Completed: return "Completed";
    case ShareResult::Failed: return "Failed";
    }
    return "";
}

NativeServices& NativeServices::Current() { return *Installed(); }

std::unique_ptr<NativeServices> NativeServices::Install(std::unique_ptr<NativeServices> services) {
    if (!services) services = std::make_unique<DesktopNativeServices>();
    return std::exchange(Installed(), std::move(services));
}

} // namespace platform
