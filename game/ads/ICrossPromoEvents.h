#pragma once
// House ads of the studio's other games as analytics events: each display and each tap,
// with the view's kind and the promoted game's name.
#include "game/core/SharedEnums.h"

#include <string>

namespace Halcyra::Coinvale {

class ICrossPromoEvents {
public:
    virtual ~ICrossPromoEvents() = default;
    virtual void CrossPromoAdDisplayed(Shared::AdTypes adType, const std::string& ApplicationName) = 0;
    virtual void CrossPromoAdClicked(Shared::AdTypes adType, const std::string& ApplicationName) = 0;
};

} // namespace Halcyra::Coinvale
