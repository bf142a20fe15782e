/*
 * Owns the one installed analytics object and swaps it on request, falling back to the null
 * implementation so that Current() has an object to return.
 */
#include "platform/analytics/Analytics.h"

namespace platform {
namespace {
// A function-local static is built on first use, so it is ready even for callers that run during
// static initialisation.
std::unique_ptr<Analytics>& Slot() {
    static std::unique_ptr<Analytics> installed = std::make_unique<NullAnalytics>();
    return installed;
}
} // namespace

std::string_view ToString(ProgressionStatus status) {
    switch (status) {
    case ProgressionStatus::Start:
        return "start";
    case ProgressionStatus::Complete:
        return "complete";
    case ProgressionStatus::Fail:
        return "fail";
    }
    return "start";
}

Analytics& Analytics::Current() {
    return *Slot();
}

std::unique_ptr<Analytics> Analytics::Install(std::unique_ptr<Analytics> analytics) {
    auto previous = std::move(Slot());
    Slot() = analytics ? std::move(analytics) : std::make_unique<NullAnalytics>();
    return previous;
}

} // namespace platform
