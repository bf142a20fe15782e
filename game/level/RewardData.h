#pragma once
// The reward a duel pays on top of the win credit: a base amount, multiplied on a win by the
// level number or the score. The credit is always in coins, whatever RewardType says.
#include "game/core/SharedEnums.h"

namespace Halcyra::Loomcraft::GamePlay {

struct RewardData {
    CurrencyTypes RewardType = CurrencyTypes::Coins;
    int BaseAmount = 0;
    bool EnableRewardMultiplier = false; // informative: the win reward always applies MultiplierCondition
    RewardMultipliers MultiplierCondition = RewardMultipliers::Level;

    bool IsMultiplierEnabled() const { return EnableRewardMultiplier; }
};

} // namespace Halcyra::Loomcraft::GamePlay
