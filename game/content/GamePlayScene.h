#pragma once
// The gameplay scene "GamePlay": the level panel with its controller, the duel arena and the
// panel's UI (health bars, start counter, score, sub-level bar, reward panel, win and loss
// dialogs, pause and exit dialogs, revive control, upgrade shop), laid out for landscape and
// portrait screens. Values a designer tunes sit in GamePlayTuning.h.
//
// Object paths the input scripts and tests tap (under "LevelPanel/LevelCanvas/"):
//   HUD/PauseButton, SlapControls/SlapButton,
//   GameWinDialogue/Window/MenuButton, .../NextButton, .../ShopButton,
//   GameLooseDialogue/Window/MenuButton, .../RetryButton, .../ShopButton, .../ReviveButton,
//   PauseDialogue/Window/ResumeButton, .../RestartButton, .../MenuButton,
//   ExitDialogue/Window/YesButton, .../NoButton,
//   UpgradeShop/Window/HealthButton, .../SlapPowerButton, .../CloseButton
namespace engine {
class Scene;
}

namespace slapduel {

inline constexpr const char* LevelPanelPath = "LevelPanel";
inline constexpr const char* LevelCanvasPath = "LevelPanel/LevelCanvas";

// Builds the scene into `scene`. Until the main menu exists the level panel starts at once,
// as the menu's play control would start it.
void BuildGamePlayScene(engine::Scene& scene);

} // namespace slapduel
