#include "game/core/SaveData.h"

namespace Halcyra::Loomcraft {

std::unique_ptr<SaveData> SaveData::Instance;

SaveData::SaveData(int level, int sublevel, int coins, std::vector<PlayerData> playersData,
                   int tamselAdsCounter, int tamselAdsConditionalCounter, int health, int slapPower,
                   int healthPrice, int slapPowerPrice, float aiHealth, float aiSlap, int aiIncreaseCounter,
                   int aiObjectCounter)
    : Level(level), SubLevel(sublevel), Coins(coins), PlayerHealth(health), SlapPower(slapPower),
      HealthPrice(healthPrice), SlapPowerPrice(slapPowerPrice), AiHealth(aiHealth), AiSlapPower(aiSlap),
      AiIncreaseCounter(aiIncreaseCounter), AiObjectCounter(aiObjectCounter),
      PlayersData(std::move(playersData)), TamselAdsCounter(tamselAdsCounter),
      TamselAdsConditionalCounter(tamselAdsConditionalCounter) {}

SaveData SaveData::SaveObjectCreator() {
    const SaveData& s = *Instance;
    return SaveData(s.Level, s.SubLevel, s.Coins, s.PlayersData, s.TamselAdsCounter,
                    s.TamselAdsConditionalCounter, s.PlayerHealth, s.SlapPower, s.HealthPrice,
                    s.SlapPowerPrice, s.AiHealth, s.AiSlapPower, s.AiIncreaseCounter, s.AiObjectCounter);
}

} // namespace Halcyra::Loomcraft
