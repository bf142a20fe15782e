#pragma once
// The difficulty curve: how many duels a player of each skill needs to clear each level.
//   slapduel --balance N --curve LEVELS [--shopping none|greedy|all] [--jobs J] [--json FILE]
// For each skill (perfect, human, random, or the one --skill names) N players start from the
// current save and play the real game headless (the gameplay scene, its level frame, its
// shop) until they have cleared LEVELS levels or played MaxDuels(LEVELS) duels. Between
// duels each buys by the shopping policy as its coins allow. The save is read once and never
// written: every player plays on a copy in a scratch data directory of its own.
//
// Players run in J worker processes, each handed its next player as soon as it has played
// the last. The game's singletons and the engine context are process-wide, so a worker plays
// one player at a time, each on an engine of its own, and shuts the game down after each;
// what it keeps from one player to the next is only what is kept per process and never
// changes (parsed art, built controllers, loaded code). Each player's random sources come
// from (seed, skill, player index) alone, so the report is the same byte for byte whatever
// J is and whichever worker plays whom.
#include "game/autoplay/AutoplayBot.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Engine;
struct EngineConfig;
} // namespace engine

namespace slapduel {

// What a player buys between duels, whenever its coins cover a price, cheapest first.
enum class ShoppingPolicy {
    None,   // nothing
    Greedy, // the shop's upgrades (health and slap power, five steps each)
    All,    // the upgrades and every item of the coin store, each item once
};
std::optional<ShoppingPolicy> ParseShoppingPolicy(std::string_view text);
std::string_view ToString(ShoppingPolicy policy);

struct CurveOptions {
    int Players = 0; // per skill
    int Levels = 0;
    ShoppingPolicy Shopping = ShoppingPolicy::Greedy;
    int Jobs = 0; // processes at once; 0: one per core
    std::string JsonFile;
    std::vector<BotSkill> Skills{BotSkill::Perfect, BotSkill::Human, BotSkill::Random};
    // Play every frame in full. By default frames in which nothing reads a position (the
    // fighters' exchanges, the waits, the fall) skip what only shows on screen; the report
    // is the same either way, this is how that is checked.
    bool EveryFrame = false;
};

inline constexpr int MaxJobs = 256;
// A player who has not cleared its levels after this many duels stops: it hit the wall.
inline constexpr int MaxDuels(int levels) { return 10 * levels; }

// One duel as a player of the curve saw it.
struct CurveDuel {
    int Level = 1; // 1 for the level the save stands at, 2 for the next, ...
    bool Won = false, Cleared = false; // Cleared: the win that completed the level
    int PlayerSlaps = 0, OpponentSlaps = 0;
    double Seconds = 0;
};

struct CurvePlayer {
    std::vector<CurveDuel> Duels;
    int Purchases = 0, CoinsSpent = 0;
    bool Stalled = false; // a duel or its end dialog did not come to an end in time
    std::string Problem;  // why the player's process failed, if it did
};

// What the save gives every player at the start.
struct CurveStart {
    int Level = 1, SubLevel = 0, Coins = 0, PlayerHealth = 0, SlapPower = 0;
    float AiHealth = 0, AiSlapPower = 0;
};

// The numbers of one level for one skill.
struct CurveLevel {
    int Level = 1, GameLevel = 1; // counted from the save's level; the game's level number
    int Reached = 0, Cleared = 0; // players who played it, players who completed it
    std::optional<int> MedianDuels, P90Duels, MaxDuelsNeeded; // duels to clear it, over those who did
    int Duels = 0, Wins = 0;
    double WinRate = 0, SlapsPerDuel = 0, PlayerSlapsPerDuel = 0, OpponentSlapsPerDuel = 0, DuelSeconds = 0;
};

struct CurveSkill {
    BotSkill Skill = BotSkill::Human;
    int Duels = 0, Wins = 0, Stuck = 0, Stalled = 0, Purchases = 0, CoinsSpent = 0;
    std::vector<CurveLevel> Levels;
};

struct CurveReport {
    std::uint64_t Seed = 0;
    int Players = 0, Levels = 0, DuelCap = 0;
    ShoppingPolicy Shopping = ShoppingPolicy::Greedy;
    CurveStart Start;
    std::vector<CurveSkill> Skills;
};

// The random source of player `index` of `skill` under `seed`, for the game (stream 0) and
// for the bot (stream 1).
std::uint64_t PlayerSeed(std::uint64_t seed, BotSkill skill, int index, int stream);

// Everything a player's process needs: the engine's configuration (its data directory is
// replaced by a scratch one), the save file's bytes ("" for a fresh start) and the set-up
// and tear-down of the game on an engine. The tear-down must undo every process-wide thing
// the set-up and the play made (singletons, installed services): the next player of the
// same worker starts from what it leaves.
struct CurveGame {
    const engine::EngineConfig* Config = nullptr;
    std::string SaveBytes;
    std::function<void(engine::Engine&)> SetUp;
    std::function<void()> TearDown;
};

// Plays one player in this process: it uses the game's singletons, so no other player may
// play in this process at the same time; `game.TearDown` is run afterwards.
CurvePlayer PlayCurvePlayer(const CurveGame& game, BotSkill skill, int index, std::uint64_t seed,
                            const CurveOptions& options);

// The per-level numbers of the players of one skill.
CurveSkill Summarise(BotSkill skill, const std::vector<CurvePlayer>& players, int levels, int startLevel);

std::string ToJson(const CurveReport& report);
std::string ToText(const CurveReport& report);

// The whole run: validates, plays every player, prints the table, writes the JSON.
// Returns the exit code: 0, 2 for a refused value or save, 1 when a player's process failed.
int RunCurve(const engine::EngineConfig& config, const CurveOptions& options,
             const std::function<void(engine::Engine&)>& setUp, const std::function<void()>& tearDown);

// Encoding of a player's result between processes (one line of text).
std::string EncodePlayer(const CurvePlayer& player);
std::optional<CurvePlayer> DecodePlayer(std::string_view text);

} // namespace slapduel
