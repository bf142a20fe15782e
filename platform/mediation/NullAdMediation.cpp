#include "platform/mediation/NullAdMediation.h"

namespace platform {

AdResult NullAdMediation::Init(const std::string& appKey) {
    if (appKey.empty()) return AdResult::Refused("the app key is empty");
    Started = true;
    return AdResult::Ok();
}

} // namespace platform
