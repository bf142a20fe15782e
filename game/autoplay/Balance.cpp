/*
 * Plays a number of duels with one skill and adds up the finished ones. RunBalanceSkill reads the
 * save, registers a scene that BuildLeanDuel fills, and loads that scene anew for each duel. The
 * bot's OnDuelEnd stops the frame loop and supplies the counts, while the DuelReferee holds who
 * won; a duel is finished only when both have spoken.
 */
#include "game/autoplay/Balance.h"

#include "engine/app/Engine.h"
#include "engine/app/SimulationSystems.h"
#include "engine/core/Log.h"
#include "engine/json/JsonRecord.h"
#include "engine/object/GameObject.h"
#include "engine/storage/FileSystem.h"
#include "engine/time/Time.h"
#include "game/content/Arena.h"
#include "game/core/GameManager.h"
#include "game/core/ILevelController.h"
#include "game/core/LMC_SaveSystem.h"
#include "game/core/SaveData.h"
#include "game/duel/AiController.h"
#include "game/duel/PlayerControllers.h"
#include "game/level/LMC_GamePlay.h"

#include <algorithm>
#include <memory>

namespace slapduel {
namespace {
using Halcyra::Loomcraft::GameManager;
using Halcyra::Loomcraft::LMC_SaveSystem;
using Halcyra::Loomcraft::SaveData;
using Halcyra::Loomcraft::GamePlay::LMC_GamePlay;

constexpr const char* SceneName = "BalanceDuel";
constexpr double DuelTimeLimit = 600.0; // game seconds; a duel that runs longer counts as unfinished

// The save as the game would load it, without the game's writes: a missing file means a
// fresh start, a file that fails its digest the reset the game would make.
std::unique_ptr<SaveData> ReadSave() {
    const std::string path = LMC_SaveSystem::GetSavePath();
    auto read = LMC_SaveSystem::ReadRecord(path);
    using Outcome = Halcyra::Loomcraft::SaveFileRead::Outcome;
    // A missing file passes without a warning, unlike one that cannot be used.
    if (read.Result == Outcome::Missing || read.Result == Outcome::Intact) return std::move(read.Record);
    const std::string problem = read.Problem.empty() ? "its digest does not match" : read.Problem;
    engine::Log::Warning("balance: the save " + path + " cannot be used (" + problem +
                         "); the game would start afresh, and so do these duels");
    return std::make_unique<SaveData>();
}

} // namespace

void DuelReferee::GameWin() {
    if (Result == 0) Result = 1;
}
void DuelReferee::GameLoose() {
    if (Result == 0) Result = -1;
}

LeanDuel BuildLeanDuel(const SaveData& values, BotSkill skill, std::uint64_t seed) {
    LeanDuel duel;
    auto* root = engine::GameObject::Create(SceneName);
    duel.Referee = &root->AddComponent<DuelReferee>();
    Arena arena = BuildArena(*root, {});
    // Only the fighters of this save take part: the first character, the saved look.
    const int look = std::clamp(values.AiObjectCounter, 0, std::max(0, static_cast<int>(arena.AiSkins.size()) - 1));
    for (std::size_t i = 1; i < arena.Players.size(); ++i) engine::GameObject::DestroyImmediate(arena.Players[i]);
    for (std::size_t i = 0; i < arena.AiSkins.size(); ++i)
        if (static_cast<int>(i) != look) engine::GameObject::DestroyImmediate(arena.AiSkins[i]);
        else arena.AiSkins[i]->SetActive(true);
    // These are static and outlive the scene, so they are set again for each duel.
    LMC_GamePlay::aiHealth = values.AiHealth;
    LMC_GamePlay::aiSlapPower = values.AiSlapPower;
    if (arena.AiController) arena.AiController->PunchPower = values.AiSlapPower;
    if (arena.Player) arena.Player->PlayCliked();
    auto& bot = root->AddComponent<AutoplayBot>();
    bot.Skill = skill;
    bot.Seed(seed);
    duel.Bot = &bot;
    return duel;
}

BalanceResult RunBalanceSkill(const engine::EngineConfig& config, BotSkill skill, int duels) {
    BalanceResult result;
    result.Skill = skill;
    engine::Engine eng(config);
    engine::AddSimulationSystems(eng);
    auto save = ReadSave();
    // Copied before the record becomes the live SaveData::Instance, so whatever play changes there
    // does not reach the next duel's opponent.
    const SaveData values = *save;
    SaveData::Instance = std::move(save);

    LeanDuel current;
    DuelReport report;
    bool reported = false;
    std::uint64_t duelSeed = 0;
    // The builder captures by reference and reads duelSeed when the scene loads, so the seed must
    // be set before LoadSceneNow.
    eng.Services.Scenes.Register(SceneName, [&](engine::Scene&) {
        current = BuildLeanDuel(values, skill, duelSeed);
        current.Bot->OnDuelEnd = [&](const DuelReport& r) {
            report = r;
            reported = true;
        };
    });

    for (int i = 0; i < duels; ++i) {
        // Each duel has its own seed, and runs with neighbouring seeds do not overlap below
        // 1000003 duels: seed 7 gives duel 3 the value 7000024, while seed 8 starts at 8000024.
        duelSeed = config.Seed * 1000003ull + static_cast<std::uint64_t>(i);
        reported = false;
        // A failed load ends the run, and the duels left are counted neither as finished nor as
        // unfinished.
        if (!eng.Services.Scenes.LoadSceneNow(SceneName)) break;
        GameManager::Instance().InitializeGC();
        const double start = engine::Time::Now();
        while (!reported && engine::Time::Now() - start < DuelTimeLimit) eng.Frame();
        auto* referee = current.Referee.Get();
        // A duel over the time limit adds no slaps or seconds, so it cannot distort the averages.
        if (!reported || !referee || referee->Result == 0) {
            ++result.Unfinished;
            continue;
        }
        ++result.Duels;
        if (referee->Result > 0) ++result.Wins;
        result.PlayerSlaps += report.PlayerSlaps;
        result.OpponentSlaps += report.OpponentSlaps;
        result.Seconds += report.Seconds;
    }
    // The scene goes first, while the game manager and the save its objects may use still exist.
    // Dropping those two then leaves nothing of this run for the next skill.
    eng.Services.Objects.ReplaceActiveScene("Shutdown");
    GameManager::DestroyInstance();
    SaveData::Instance.reset();
    return result;
}

} // namespace slapduel
