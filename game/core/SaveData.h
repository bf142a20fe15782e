#pragma once
// The player's progress: one record in memory (SaveData::Instance), one file on disk
// ("SavedGame.json", written by LMC_SaveSystem). Members are written in declaration order;
// do not reorder them.
#include "game/core/PlayerData.h"

#include <memory>
#include <string>
#include <vector>

namespace Halcyra::Loomcraft {

class SaveData {
public:
    // The run's record, owned here; empty until the game manager's first InitializeGame.
    static std::unique_ptr<SaveData> Instance;
    // The run's record. Before there is one (a component running ahead of the game manager)
    // it logs an error and starts a fresh record rather than dereferencing nothing.
    static SaveData& Record();

    float MusicVolume = 1.f;
    float SFXVolume = 1.f;
    int Level = 1;
    int SubLevel = 0;
    int Coins = 0;
    int PlayerHealth = 100;
    int SlapPower = 60;
    int HealthPrice = 200;
    int SlapPowerPrice = 300;
    float AiHealth = 80.f;
    float AiSlapPower = 40.f;
    int PlayerHealthPurchaseCounter = 0;
    int PlayerSlapPowerPurchaseCounter = 0;
    int AiIncreaseCounter = 5;
    int AiObjectCounter = 0;
    std::vector<PlayerData> PlayersData;
    int TamselAdsCounter = 0;
    int TamselAdsConditionalCounter = 0;
    std::string hashOfSaveData;

    // What play itself can reach. A value beyond these did not come from the game (the digest
    // can be recomputed by anyone), so such a save is treated like a damaged one; and the
    // game's own arithmetic stops at them, so what it writes it can read back.
    static constexpr int MaxLevel = 1'000'000;
    static constexpr int MaxSubLevel = 1'000'000;
    static constexpr int MaxFighterStat = 1'000'000'000; // health, slap power and their prices
    static constexpr int MaxPurchases = 5;
    static constexpr int MaxAiIncreaseCounter = 5;
    static constexpr int MaxAiObjectCounter = 6;
    static constexpr int MaxCharacters = 1000;
    static constexpr int MaxAdCounter = 1'000'000;

    SaveData() = default;
    // Initial values everywhere, then these; volumes, purchase counters and the digest keep
    // their initial values.
    SaveData(int level, int sublevel, int coins, std::vector<PlayerData> playersData, int tamselAdsCounter,
             int tamselAdsConditionalCounter, int health, int slapPower, int healthPrice, int slapPowerPrice,
             float aiHealth, float aiSlap, int aiIncreaseCounter, int aiObjectCounter);

    // The copy the digest covers: the protected values of `record`, everything else initial.
    static SaveData SaveObjectCreator(const SaveData& record);
    // The same of Instance.
    static SaveData SaveObjectCreator();

    // Empty when every value lies within what play can produce; else names the first that does not.
    std::string OutOfRange() const;

    template <class V> void Reflect(V& v) {
        v("MusicVolume", MusicVolume);
        v("SFXVolume", SFXVolume);
        v("Level", Level);
        v("SubLevel", SubLevel);
        v("Coins", Coins);
        v("PlayerHealth", PlayerHealth);
        v("SlapPower", SlapPower);
        v("HealthPrice", HealthPrice);
        v("SlapPowerPrice", SlapPowerPrice);
        v("AiHealth", AiHealth);
        v("AiSlapPower", AiSlapPower);
        v("PlayerHealthPurchaseCounter", PlayerHealthPurchaseCounter);
        v("PlayerSlapPowerPurchaseCounter", PlayerSlapPowerPurchaseCounter);
        v("AiIncreaseCounter", AiIncreaseCounter);
        v("AiObjectCounter", AiObjectCounter);
        v("PlayersData", PlayersData);
        v("TamselAdsCounter", TamselAdsCounter);
        v("TamselAdsConditionalCounter", TamselAdsConditionalCounter);
        v("hashOfSaveData", hashOfSaveData);
    }
};

} // namespace Halcyra::Loomcraft
