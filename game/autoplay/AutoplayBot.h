#pragma once
// A bot that plays the player's side of the duel the way a person would: it watches the aim
// marker and taps the slap control when the marker is over the zone it aims for. Three
// skills: Perfect (taps the moment the marker is on the cheek), Human (reacts about 0.3 s
// late and settles for less when the marker keeps avoiding the cheek) and Random
// (taps at a random moment). Its own random source keeps the game's draws as they would be.
#include "engine/object/Component.h"
#include "engine/object/ComponentsOfType.h"
#include "engine/object/GameObject.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>

class AiController;
class PlayerControllers;

namespace slapduel {

enum class BotSkill { Perfect, Human, Random };
std::optional<BotSkill> ParseBotSkill(std::string_view text);
std::string_view ToString(BotSkill skill);

// One slap as the bot saw it land.
struct SlapReport {
    bool ByPlayer = true;
    std::string Zone; // the player's zone word, or the opponent's strength
    float Damage = 0, PlayerHealth = 0, OpponentHealth = 0;
};

// What happened in one duel, from the moment both fighters stood until one fell.
struct DuelReport {
    bool Won = false;
    int PlayerSlaps = 0, OpponentSlaps = 0;
    double Seconds = 0; // game time from the start of the duel to the fall
};

class AutoplayBot : public engine::Component {
    SD_COMPONENT(AutoplayBot)
public:
    BotSkill Skill = BotSkill::Human;
    void Seed(std::uint64_t seed) { Rng.seed(seed); }

    std::function<void(const SlapReport&)> OnSlap;
    std::function<void(const DuelReport&)> OnDuelEnd;

    void Update() override;
    // Idle while the fighters it watches stand as last seen and its turn is closed (or the
    // duel is decided): an Update then changes nothing.
    bool IdleUntil(engine::IdleHorizon& horizon) const override;
    // Whether the next frame's update reads the pose: the bot looks under the aim marker
    // while its turn is open. False while the fighters trade blows, wait on timers or lie
    // fallen, and true before it has found the fighters of a duel that has just begun.
    bool NeedsPoses() const;
    bool HasFighters() const;

    // The zone word under a world point ("Perfect", "Medium", "Bad", "Missed"), or "".
    static std::string ZoneAt(float x, float y);

private:
    void Watch(PlayerControllers& player, AiController& ai);
    static bool TurnOpen(const PlayerControllers& player);
    void Tap(PlayerControllers& player);
    float Uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(Rng); }

    std::mt19937_64 Rng{1};
    engine::Handle<PlayerControllers> Player; // the fighters of the running duel
    engine::Handle<AiController> Ai;
    // Where the fighters are looked for: kept until components come or go.
    engine::ComponentsOfType<PlayerControllers> Players;
    engine::ComponentsOfType<AiController> Ais;
    // Turn state.
    bool InTurn = false;
    double TurnStarted = 0, TapAt = -1, Patience = 0;
    // Duel state.
    double DuelStarted = 0;
    bool DuelOver = false;
    int PlayerSlaps = 0, OpponentSlaps = 0;
    std::string PendingZone;
};

} // namespace slapduel
