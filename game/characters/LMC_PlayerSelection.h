#pragma once
// The character-selection panel: one character on show at a time with its name, browsing
// with previous/next, why a locked character is locked, buying characters for coins, and
// choosing the one the level panel puts in the ring (GameManager::CurrentPlayer, kept for
// this run only). Unlock flags live in the save file's PlayersData, one entry per character
// in list order.
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "game/core/SharedEnums.h"

#include <string>
#include <vector>

namespace engine {
class Button;
class Text;
} // namespace engine

namespace Halcyra::Loomcraft {

class LMC_PlayerSelection : public engine::Component {
    SD_COMPONENT(LMC_PlayerSelection)
public:
    // One character as authored in the scene.
    struct PlayerAttributes {
        std::string PlayerName;
        engine::Handle<engine::GameObject> PlayerObject; // the model shown on the panel
        std::string PlayerInfo;                          // shown while locked (how to unlock it)
        ItemPurchaseTypes PurchaseType = ItemPurchaseTypes::None; // authored 3 reads as None, 4 as VirtualItem
        int VirtualItemPrice = 0;
        int LevelRequired = 0;
    };

    bool EnablePlayerInfo = true;
    std::vector<PlayerAttributes> Players;
    engine::Handle<engine::Text> PlayerName;
    engine::Handle<engine::GameObject> PlayerInfoObject;
    engine::Handle<engine::Text> PlayerInfoText;
    engine::Handle<engine::Text> CoinsAmount;
    engine::Handle<engine::Button> PurchaseButton_Virtual;
    engine::Handle<engine::Text> PurchaseAmount_Virtual;
    engine::Handle<engine::Button> NextPlayer;
    engine::Handle<engine::Button> PreviousPlayer;
    engine::Handle<engine::GameObject> ChoosePlayer;
    int AdCounter = 3; // the ad shows on openings 1, 1+n, 1+2n, ...
    int currentPlayer = 0;
    int currentCounter = 0;

    void OnEnable() override;

    void SelectPrevious();
    void SelectNext();
    void SelectPlayer();
    void BackButton();
    void PurchasePlayer(ItemPurchaseTypes purchaseType);
    void DecreaseCoins(int amount);
    void UpdateCoinsText();
    void GetPlayerInfo();
    bool IsPlayerUnlocked() const;
    void SetSelectionButtonsState();
    void ButtonPressed();
    void InitializeAds();
    void InitializeController();
    void InitializePlayers();

    int AdsShown() const { return AdsShownCount; }

private:
    int AdsShownCount = 0;
};

} // namespace Halcyra::Loomcraft
