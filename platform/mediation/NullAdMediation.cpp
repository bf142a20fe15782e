/*
 * Refuses an empty app key before Started is set; a later non-empty key still succeeds.
 */
#include "platform/mediation/NullAdMediation.h"

namespace platform {

engine::Result<void, AdRefusal> NullAdMediation::Init(const std::string& appKey) {
    if (appKey.empty()) return engine::Fail(AdRefusal::NoAppKey, "the app key is empty");
    Started = true;
    return {};
}

} // namespace platform
