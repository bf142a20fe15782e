#pragma once
// The gameplay scene's level panel as a designer tunes it: every value the scene authors
// for the level controller and the upgrade shop's panel, in one place. Read it like an
// inspector panel; BuildGamePlayScene copies these into the components.
#include "game/core/SharedEnums.h"

namespace slapduel::GamePlayTuning {

using Halcyra::Shared::CurrencyTypes;
using Halcyra::Shared::RewardMultipliers;

// ---- The level frame (LMC_GamePlay) ----
inline constexpr bool DeactivateOnStart = true; // only the chosen character shows
inline constexpr bool RandomSpawn = false;      // the player always stands at the table
inline constexpr bool EnableStartCounter = true;
inline constexpr bool EnableScoring = false; // the duel keeps no score; health bars tell the story
inline constexpr bool EnableSublevelSystem = true;
inline constexpr int TotalSubLevels = 3; // three opponents make a level: short enough to finish on a bus ride

// Every win pays 100 coins; the reward adds the level number times this on a win (10 at
// level 1, 50 at level 5) and this alone on a loss, so a lost duel still pays something.
inline constexpr bool EnableRewardSystem = true;
inline constexpr CurrencyTypes RewardType = CurrencyTypes::Coins;
inline constexpr int RewardBaseAmount = 10;
inline constexpr bool EnableRewardMultiplier = true;
inline constexpr RewardMultipliers RewardMultiplier = RewardMultipliers::Level;

// The revive offer needs a rewarded video; it shows only when one is ready.
inline constexpr bool EnableReviveSystem = true;
inline constexpr int ReviveCountdown = 5; // seconds to decide

// The store's review prompt on the 1st, 6th, 11th ... finished duel of a run.
inline constexpr int RateCounter = 5;

// Game seconds between the fall and the end dialog: long enough to watch the rag doll land.
inline constexpr float GameWinDelay = 2.5f;
inline constexpr float GameLooseDelay = 2.5f;

// End-of-level ads on every third win and every third loss, the first one included.
inline constexpr int LevelWinCounter = 3;
inline constexpr int LevelLooseCounter = 3;

// ---- Screen layout ----
inline constexpr float LandscapeWidth = 1280.f, LandscapeHeight = 720.f;
inline constexpr float PortraitWidth = 720.f, PortraitHeight = 1280.f;
inline constexpr float CounterFontSize = 200.f;
inline constexpr float TitleFontSize = 64.f;
inline constexpr float ButtonFontSize = 36.f;

} // namespace slapduel::GamePlayTuning
