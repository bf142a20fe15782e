/*
 * Holds the run's progress record, builds the reduced copy that the save digest is taken over, and
 * checks a record against the limits set in the header. Record() hands out Instance and creates it
 * on first need, so callers hold a reference to an object that Instance owns. SaveObjectCreator
 * passes the protected values through the long constructor, which leaves what it is not given at
 * its initial value. OutOfRange only reports; it neither clamps nor changes a value.
 */
#include "game/core/SaveData.h"

#include "engine/core/Log.h"

#include <climits>
#include <limits>
#include <sstream>

namespace Halcyra::Loomcraft {

// Replacing or resetting this pointer leaves references obtained earlier from Record() dangling.
std::unique_ptr<SaveData> SaveData::Instance;

SaveData& SaveData::Record() {
    if (!Instance) {
        engine::Log::Error("the progress record was used before it was loaded; starting from a fresh one");
        Instance = std::make_unique<SaveData>();
    }
    return *Instance;
}

SaveData::SaveData(int level, int sublevel, int coins, std::vector<PlayerData> playersData,
                   int tamselAdsCounter, int tamselAdsConditionalCounter, int health, int slapPower,
                   int healthPrice, int slapPowerPrice, float aiHealth, float aiSlap, int aiIncreaseCounter,
                   int aiObjectCounter)
    : Level(level), SubLevel(sublevel), Coins(coins), PlayerHealth(health), SlapPower(slapPower),
      HealthPrice(healthPrice), SlapPowerPrice(slapPowerPrice), AiHealth(aiHealth), AiSlapPower(aiSlap),
      AiIncreaseCounter(aiIncreaseCounter), AiObjectCounter(aiObjectCounter),
      PlayersData(std::move(playersData)), TamselAdsCounter(tamselAdsCounter),
      TamselAdsConditionalCounter(tamselAdsConditionalCounter) {}

SaveData SaveData::SaveObjectCreator() { return SaveObjectCreator(Record()); }

SaveData SaveData::SaveObjectCreator(const SaveData& s) {
    // The arguments follow the constructor's order, not the declaration order: PlayersData comes
    // fourth and the ad counters precede the health. Two swapped ints would still compile but
    // change the digest. A new protected member must be added here and to the constructor, or the
    // copy keeps its initial value.
    return SaveData(s.Level, s.SubLevel, s.Coins, s.PlayersData, s.TamselAdsCounter,
                    s.TamselAdsConditionalCounter, s.PlayerHealth, s.SlapPower, s.HealthPrice,
                    s.SlapPowerPrice, s.AiHealth, s.AiSlapPower, s.AiIncreaseCounter, s.AiObjectCounter);
}

std::string SaveData::OutOfRange() const {
    std::string problem;
    auto within = [&](const char* name, long long value, long long low, long long high) {
        // Once a problem is recorded the later checks do nothing, so the order of the calls
        // decides which one is named. A Level of 0 gives "Level is 0, outside 1 to 1000000".
        if (problem.empty() && (value < low || value > high))
            problem = std::string(name) + " is " + std::to_string(value) + ", outside " + std::to_string(low) + " to " +
                      std::to_string(high);
    };
    auto positive = [&](const char* name, float value, float high) {
        // The test is negated because comparisons with NaN are false: NaN fails it and is
        // reported, whereas "value <= 0" would let it through. Infinity fails against the largest
        // finite float.
        if (problem.empty() && !(value > 0.f && value <= high)) {
            std::ostringstream text;
            text << name << " is " << value << ", not a positive number";
            problem = text.str();
        }
    };
    // The volumes are settings, not progress: the sound controller clamps them where it uses them.
    within("Level", Level, 1, MaxLevel);
    within("SubLevel", SubLevel, 0, MaxSubLevel);
    // With INT_MAX as the upper bound, only a negative balance can fail.
    within("Coins", Coins, 0, INT_MAX);
    within("PlayerHealth", PlayerHealth, 1, MaxFighterStat);
    within("SlapPower", SlapPower, 1, MaxFighterStat);
    within("HealthPrice", HealthPrice, 0, MaxFighterStat);
    within("SlapPowerPrice", SlapPowerPrice, 0, MaxFighterStat);
    positive("AiHealth", AiHealth, std::numeric_limits<float>::max());
    positive("AiSlapPower", AiSlapPower, std::numeric_limits<float>::max());
    within("PlayerHealthPurchaseCounter", PlayerHealthPurchaseCounter, 0, MaxPurchases);
    within("PlayerSlapPowerPurchaseCounter", PlayerSlapPowerPurchaseCounter, 0, MaxPurchases);
    within("AiIncreaseCounter", AiIncreaseCounter, 0, MaxAiIncreaseCounter);
    within("AiObjectCounter", AiObjectCounter, 0, MaxAiObjectCounter);
    within("the number of characters", static_cast<long long>(PlayersData.size()), 0, MaxCharacters);
    within("TamselAdsCounter", TamselAdsCounter, 0, MaxAdCounter);
    within("TamselAdsConditionalCounter", TamselAdsConditionalCounter, 0, MaxAdCounter);
    return problem;
}

} // namespace Halcyra::Loomcraft
