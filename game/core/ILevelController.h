#pragma once
// What the game manager forwards to the level controller of the gameplay scene. The level
// controller (LMC_GamePlay) implements it besides being a component, so the game core
// does not depend on the level code.
namespace Halcyra::Loomcraft {

class ILevelController {
public:
    virtual ~ILevelController() = default;
    virtual void UpdateScore() = 0;                          // refresh the score text from GameManager::Score
    virtual void GameWin() = 0;                              // the opponent fell
    virtual void GameLoose() = 0;                            // the player fell
    virtual void OverrideRewardsValue(int RewardAmount) = 0; // amount shown on the reward panel
    virtual bool IsPaused() const { return false; }          // the duel is on hold behind the pause dialog
};

} // namespace Halcyra::Loomcraft
