#pragma once
// Balance runs: many duels of the arena from one save state, played by the bot, without
// the level frame and without writing anything.
#include "engine/object/Component.h"
#include "game/autoplay/AutoplayBot.h"
#include "game/core/ILevelController.h"

#include <cstdint>
#include <string>

namespace engine {
struct EngineConfig;
}
namespace Halcyra::Loomcraft {
class SaveData;
}

namespace slapduel {

// Stands in for the level frame in a duel of the arena alone: the game manager reports the
// end of the duel here.
class DuelReferee : public engine::Component, public Halcyra::Loomcraft::ILevelController {
    SD_COMPONENT(DuelReferee)
public:
    int Result = 0; // 1 won, -1 lost; the first report counts
    void UpdateScore() override {}
    void GameWin() override;
    void GameLoose() override;
    void OverrideRewardsValue(int) override {}
};

struct LeanDuel {
    engine::Handle<DuelReferee> Referee;
    engine::Handle<AutoplayBot> Bot;
};

// Builds a duel of the arena alone into the active scene: the first playable character
// against the saved look, with the saved health and slap powers, played by a bot. Register
// the referee with GameManager::InitializeGC once the scene is active.
LeanDuel BuildLeanDuel(const Halcyra::Loomcraft::SaveData& values, BotSkill skill, std::uint64_t seed);

struct BalanceResult {
    BotSkill Skill = BotSkill::Human;
    int Duels = 0, Wins = 0, Unfinished = 0;
    long long PlayerSlaps = 0, OpponentSlaps = 0;
    double Seconds = 0; // game time of all finished duels
};

// Plays `duels` duels with one skill on a headless engine made from `config` (its data
// directory holds the save that is read). The save is read once, never written.
BalanceResult RunBalanceSkill(const engine::EngineConfig& config, BotSkill skill, int duels);

} // namespace slapduel
