/*
 * Turns the command-line options into a difficulty curve, a balance table or an autoplay run, and
 * gives the exit code. RunAutoplayModes refuses options that do not go together, then starts the
 * one mode that is left. The autoplay loop drives the engine frame by frame: the bot component
 * reports slaps and the end of a duel through callbacks, and the loop presses the dialog and menu
 * controls that lead to the next duel. A balance run builds no engine here; it calls
 * RunBalanceSkill once per skill and prints the totals.
 */
#include "game/autoplay/Autoplay.h"

#include "engine/app/CommandLine.h"
#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "game/app/GameApp.h"
#include "game/autoplay/AutoplayBot.h"
#include "game/autoplay/Balance.h"
#include "game/autoplay/BalanceCurve.h"
#include "game/autoplay/FighterChange.h"
#include "game/autoplay/ShownControls.h"
#include "game/core/LMC_SaveSystem.h"
#include "game/core/SaveData.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <vector>

namespace slapduel {
namespace {
using Halcyra::Loomcraft::SaveData;

constexpr const char* GamePlayScene = "GamePlay";
constexpr int MaxDuels = 60; // a bot that cannot finish its levels stops here
// The end dialogs' controls that start the next duel.
// The main menu's play control, which the bot taps whenever the menu shows.
constexpr const char* PlayButton = "MainMenu/PlayButton";
constexpr const char* NextButtons[] = {"LevelPanel/LevelCanvas/GameWinDialogue/Window/NextButton",
                                       "LevelPanel/LevelCanvas/GameLooseDialogue/Window/RetryButton"};

// Returns a string, not a shared buffer, so several values can go into one printf; each temporary
// lives until that call is over, which keeps its c_str() valid.
std::string Fixed(float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    return buffer;
}

void PrintSlap(const SlapReport& s) {
    // Health below zero is shown as zero: -8 prints as 0.0.
    std::printf("slap  %-8s  %-7s  damage %5s  player %6s  opponent %6s\n", s.ByPlayer ? "player" : "opponent",
                s.Zone.c_str(), Fixed(s.Damage).c_str(), Fixed(std::max(s.PlayerHealth, 0.f)).c_str(),
                Fixed(std::max(s.OpponentHealth, 0.f)).c_str());
    // Standard output to a pipe or file is buffered in blocks; the flush lets a reader follow the
    // run line by line.
    std::fflush(stdout);
}

int RunAutoplay(const engine::CommandLineResult& parsed, BotSkill skill, int levels, bool changeFighter,
                const std::function<void(engine::Engine&)>& setUp) {
    engine::EngineConfig config = parsed.Config;
    engine::Engine eng(config);
    setUp(eng);
    if (!eng.Services.Scenes.IsRegistered(GamePlayScene)) {
        std::cerr << "slapduel: --autoplay needs the GamePlay scene\n";
        return 2;
    }
    auto* holder = engine::GameObject::Create("Autoplay");
    // The bot's object survives scene loads, so one bot, with one random stream and one pair of
    // callbacks, serves the whole run.
    engine::GameObject::DontDestroyOnLoad(holder);
    auto& bot = holder->AddComponent<AutoplayBot>();
    bot.Skill = skill;
    bot.Seed(config.Seed);

    int duels = 0, wins = 0, levelsDone = 0;
    bool duelOver = false;
    DuelReport last;
    // 0 means not read yet: the loop fills it in from the first save it sees.
    int startLevel = 0;
    bot.OnSlap = PrintSlap;
    // Runs inside the bot's Update, in the middle of a frame, so it only notes the result. The
    // loop reports it and presses controls after Frame has returned.
    bot.OnDuelEnd = [&](const DuelReport& r) {
        last = r;
        duelOver = true;
    };
    // When the load fails because a quit was requested, the engine's own exit code is passed on;
    // another failure gives 2.
    if (!eng.Services.Scenes.LoadSceneNow(GamePlayScene)) return eng.QuitRequested() ? eng.ExitCode() : 2;
    std::printf("autoplay  skill %s  seed %llu\n", std::string(ToString(skill)).c_str(),
                static_cast<unsigned long long>(config.Seed));

    // 0 means no end dialog is being waited for.
    double waitingSince = 0;
    FighterChange change;
    while (!eng.QuitRequested()) {
        eng.Frame();
        auto* save = SaveData::Instance.get();
        if (save && startLevel == 0) startLevel = save->Level;
        ClickIfShown(FindShown(engine::GameObject::FindByPath("NativeDialogs", false), "NotNow"));
        // While a change of fighter is under way it has the controls to itself: the default case
        // goes on to the next frame, so the menu tap below cannot interfere. Changed and NoneOther
        // leave the switch and carry on with this frame.
        if (change.Busy()) {
            switch (change.Step()) {
            case FighterChange::State::Changed:
                std::printf("fighter  %s", change.Fighter().c_str());
                if (change.PricePaid() > 0) std::printf("  bought for %d coins", change.PricePaid());
                std::printf("\n");
                break;
            case FighterChange::State::NoneOther: std::printf("fighter  no other fighter to change to\n"); break;
            case FighterChange::State::Failed:
                std::cerr << "slapduel: changing fighter: " << change.Problem() << "\n";
                return 3;
            default: continue;
            }
            std::fflush(stdout);
        }
        // Nothing under a full-screen ad takes a tap: it is closed first, as a player does.
        if (CloseInterstitialAd()) continue;
        // Like a player: start from the menu, and say "not now" to the rating prompt.
        if (auto* play = engine::GameObject::FindByPath(PlayButton, false); play && play->ActiveInHierarchy())
            ClickIfShown(play);
        if (!duelOver) continue;
        // Set once per duel, on the first frame that gets this far, so the 30 s below run from
        // there and not from each new frame.
        if (waitingSince == 0) waitingSince = engine::Time::RealNow();
        // The duel is decided; once its end dialog is up, report it and go on.
        engine::GameObject* next = nullptr;
        // There is no break, so if both dialogs were active the retry control, being last in the
        // list, would be used.
        for (const char* path : NextButtons)
            if (auto* o = engine::GameObject::FindByPath(path, false); o && o->ActiveInHierarchy()) next = o;
        if (!next) {
            if (engine::Time::RealNow() - waitingSince > 30.0) {
                std::cerr << "slapduel: the end dialog did not show within 30 s\n";
                return 3;
            }
            continue;
        }
        ++duels;
        if (last.Won) ++wins;
        const int level = save ? save->Level : 0;
        // A level counts when a won duel leaves the save at sub-level 0 of a higher level than
        // those counted so far. Starting at level 3, a win that moves the save to level 4,
        // sub-level 0 passes 4 > 3 + 0 and makes levelsDone 1; the next one needs level 5, so the
        // same step is not counted twice.
        if (save && last.Won && save->SubLevel == 0 && level > startLevel + levelsDone) ++levelsDone;
        std::printf("duel  %3d  %-4s  slaps %d/%d  %5ss  coins %d  level %d  sub-level %d\n", duels,
                    last.Won ? "won" : "lost", last.PlayerSlaps, last.OpponentSlaps, Fixed(static_cast<float>(last.Seconds)).c_str(),
                    save ? save->Coins : 0, level, save ? save->SubLevel : 0);
        std::fflush(stdout);
        // Both are cleared before the next control is pressed, so that the next duel's end starts
        // a wait of its own.
        duelOver = false;
        waitingSince = 0;
        // Leaves before pressing anything, so no further duel is begun once the run is complete.
        if (levelsDone >= levels || duels >= MaxDuels) break;
        // A change of fighter starts from the window that holds the control and takes the place of
        // the click; Step then runs once per frame at the top of the loop. A control without a
        // parent is simply clicked.
        if (changeFighter && next->Parent()) change.Start(*next->Parent());
        else if (auto* button = next->GetComponent<engine::Button>()) button->Click();
    }
    std::printf("autoplay  %d duels, %d won, %d level(s) completed\n", duels, wins, levelsDone);
    std::fflush(stdout);
    // Checked before the result, so a run that completed its levels still gives 4 if a save
    // failed.
    if (const int failed = Halcyra::Loomcraft::LMC_SaveSystem::FailedSaves(); failed > 0) {
        std::cerr << "slapduel: " << failed << " save(s) of this run did not reach the save file (see the log)\n";
        return 4;
    }
    // Running into MaxDuels, or a quit before the levels are done, gives 1.
    return levelsDone >= levels ? 0 : 1;
}

int RunBalance(const engine::CommandLineResult& parsed, const std::vector<BotSkill>& skills, int duels) {
    engine::EngineConfig config = parsed.Config;
    // Changes a copy, so the caller's configuration keeps its script and record file while the
    // engines made for the skills get neither.
    config.Headless = true;
    config.Script.clear();
    config.RecordFile.clear();
    const auto started = std::chrono::steady_clock::now();
    // Keeps log lines off the console while the duels run; it is switched on again before the
    // table is printed.
    engine::Log::SetConsole(false);
    std::vector<BalanceResult> results;
    // Every skill gets the same configuration and so the same seed for its n-th duel, which keeps
    // the rows comparable.
    for (auto skill : skills) results.push_back(RunBalanceSkill(config, skill, duels));
    engine::Log::SetConsole(true);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::printf("balance  %d duels per skill  seed %llu\n", duels, static_cast<unsigned long long>(config.Seed));
    std::printf("%-8s  %8s  %10s  %7s  %8s  %11s  %10s\n", "skill", "win rate", "slaps/duel", "player", "opponent",
                "duel length", "unfinished");
    for (const auto& r : results) {
        // Duels holds finished duels only, so unfinished ones stay out of the averages. Of 100
        // duels with 4 unfinished and 72 won, the win rate is 72 / 96 = 75.0%. The 1 avoids a
        // division by zero when none finished.
        const double n = std::max(1, r.Duels);
        std::printf("%-8s  %7.1f%%  %10.2f  %7.2f  %8.2f  %10.1fs  %10d\n", std::string(ToString(r.Skill)).c_str(),
                    100.0 * r.Wins / n, (r.PlayerSlaps + r.OpponentSlaps) / n, r.PlayerSlaps / n, r.OpponentSlaps / n,
                    r.Seconds / n, r.Unfinished);
    }
    // Counts the duels asked for, unfinished ones included: 3 skills of 100 duels give 300.
    std::printf("balance  %zu duels in %.1f s\n", results.size() * static_cast<std::size_t>(duels), wall);
    return 0;
}

} // namespace

void AddAutoplayOptions(CLI::App& app, AutoplayOptions& options) {
    app.add_flag("--autoplay", options.Autoplay,
                 "A bot plays the player's side through whole levels (in a window, or with --headless)");
    // An option that is not given leaves the string empty, which each mode reads as its own
    // default. The check lets only these words through, so the parsed skill can be used later
    // without a test.
    app.add_option("--skill", options.Skill, "The bot's skill: perfect, human or random")
        ->check(CLI::IsMember({"perfect", "human", "random"}));
    // Zero is refused on the command line, which leaves 0 free to mean that the option was not
    // given.
    app.add_option("--balance", options.Balance, "Play N duels per skill from the current save, without writing it")
        ->check(CLI::PositiveNumber);
    app.add_option("--levels", options.Levels, "Levels the autoplay bot completes before it stops")
        ->check(CLI::PositiveNumber);
    app.add_option("--curve", options.Curve,
                   "With --balance N: the difficulty curve over LEVELS levels, N players per skill")
        ->check(CLI::PositiveNumber);
    app.add_option("--shopping", options.Shopping, "What curve players buy between duels: none, greedy or all")
        ->check(CLI::IsMember({"none", "greedy", "all"}));
    app.add_option("--jobs", options.Jobs, "Curve players played at once, in processes (default: one per core)")
        ->check(CLI::Range(1, MaxJobs));
    app.add_option("--json", options.JsonFile, "Write the whole curve to FILE as JSON");
    app.add_flag("--change-fighter", options.ChangeFighter,
                 "With --autoplay: between duels, go through the menu and choose another fighter (bought if need be)");
    app.add_flag("--every-frame", options.EveryFrame,
                 "Curve players play every frame in full, drawing included (slower; the same report)");
}

std::optional<int> RunAutoplayModes(const engine::CommandLineResult& parsed, const AutoplayOptions& options,
                                    const std::function<void(engine::Engine&)>& setUp) {
    if (options.ChangeFighter && (!options.Autoplay || options.Balance > 0 || options.Curve > 0)) {
        std::cerr << "slapduel: --change-fighter goes with --autoplay\n";
        return 2;
    }
    // The curve's own flags count as asking for a curve, so --jobs without --curve gets the usage
    // message and is not silently ignored.
    const bool curveFlags =
        !options.Shopping.empty() || options.Jobs != 0 || !options.JsonFile.empty() || options.EveryFrame;
    if (options.Curve > 0 || curveFlags) {
        if (options.Curve <= 0 || options.Balance <= 0 || options.Autoplay) {
            std::cerr << "slapduel: --curve goes with --balance N, and --shopping, --jobs and --json with --curve\n"
                      << "usage: slapduel --headless --balance N --curve LEVELS [--shopping none|greedy|all] [--jobs J] "
                         "[--json FILE]\n";
            return 2;
        }
        CurveOptions curve;
        curve.Players = options.Balance;
        curve.Levels = options.Curve;
        // value() would throw on an unknown word; the option's check has already kept those out.
        curve.Shopping = ParseShoppingPolicy(options.Shopping.empty() ? "greedy" : options.Shopping).value();
        curve.Jobs = options.Jobs;
        curve.JsonFile = options.JsonFile;
        curve.EveryFrame = options.EveryFrame;
        // Without --skill the list keeps the default that CurveOptions gives it.
        if (!options.Skill.empty()) curve.Skills = {*ParseBotSkill(options.Skill)};
        engine::EngineConfig config = parsed.Config;
        config.Headless = true; // the curve is numbers only
        // A worker process plays many players in turn: the game is shut down after each.
        return RunCurve(config, curve, setUp, ShutDownGame);
    }
    // Flags such as --skill or --levels ask for no mode by themselves, so the caller is told to go
    // on as usual.
    if (!options.Autoplay && options.Balance <= 0) return std::nullopt;
    // A bot's levels may be watched in a window; balance runs are numbers only.
    if (options.Balance > 0 && !parsed.Config.Headless) {
        std::cerr << "slapduel: --balance runs with --headless\n";
        return 2;
    }
    if (options.Autoplay && options.Balance > 0) {
        std::cerr << "slapduel: choose --autoplay or --balance, not both\n";
        return 2;
    }
    // The default of human serves autoplay; a balance run without --skill plays all three skills
    // and does not use this value.
    const auto skill = ParseBotSkill(options.Skill.empty() ? "human" : options.Skill);
    if (options.Balance > 0) {
        std::vector<BotSkill> skills = options.Skill.empty()
                                           ? std::vector<BotSkill>{BotSkill::Perfect, BotSkill::Human, BotSkill::Random}
                                           : std::vector<BotSkill>{*skill};
        return RunBalance(parsed, skills, options.Balance);
    }
    return RunAutoplay(parsed, *skill, options.Levels, options.ChangeFighter, setUp);
}

} // namespace slapduel
