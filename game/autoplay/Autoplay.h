#pragma once
// The designer's and tester's runs of the duel without a person at the controls:
//   slapduel [--headless] --autoplay [--skill perfect|human|random] [--levels N] [--change-fighter]
//     a bot plays the player's side of the real game through whole levels (watched in a
//     window, or headless at the fixed step), one line per
//     slap and per duel on standard output; with --change-fighter it goes through the menu
//     to the character screen between duels and picks another fighter (FighterChange.h); it exits 0 when the levels were completed and
//     saved, 1 when they were not completed, 4 when a save of the run did not reach the file;
//   slapduel --headless --balance N [--skill ...]
//     N duels per skill (or of the one skill given) from the current save, which is read
//     but never written; prints win rate, slaps per duel and duel length. Nothing is drawn.
//   slapduel --balance N --curve LEVELS [--shopping none|greedy|all] [--jobs J] [--json FILE]
//     the difficulty curve over LEVELS levels with N players per skill (BalanceCurve.h).
// Both follow --seed, so a run can be repeated exactly.
#include <functional>
#include <optional>
#include <string>

namespace CLI {
class App;
}
namespace engine {
class Engine;
struct CommandLineResult;
} // namespace engine

namespace slapduel {

struct AutoplayOptions {
    bool Autoplay = false;
    std::string Skill; // empty: human for autoplay, every skill for balance
    int Balance = 0;
    int Levels = 1;
    int Curve = 0; // levels of the difficulty curve; 0: no curve
    std::string Shopping;
    int Jobs = 0;
    std::string JsonFile;
    bool EveryFrame = false;
    bool ChangeFighter = false;
};

void AddAutoplayOptions(CLI::App& app, AutoplayOptions& options);

// Runs the mode asked for and gives its exit code, or nothing when no mode was asked for.
// `setUp` registers the game's scenes and services on a new engine.
std::optional<int> RunAutoplayModes(const engine::CommandLineResult& parsed, const AutoplayOptions& options,
                                    const std::function<void(engine::Engine&)>& setUp);

} // namespace slapduel
