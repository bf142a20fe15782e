/*
 * Runs the character panel: each opening counts towards an ad, brings the save's unlock list up to
 * the length of Players and draws the character at currentPlayer. Opening, browsing and buying all
 * end in GetPlayerInfo, which works out the model, texts and buttons from the current state, so
 * state is changed first and drawn after. Coins and unlock flags live in SaveData::Record(), and a
 * purchase changes them there before SaveProgress is called. The choice goes to GameManager, where
 * GetPlayerInfo reads it back to hide ChoosePlayer for the character already chosen.
 */
#include "game/characters/LMC_PlayerSelection.h"

#include "engine/core/Log.h"
#include "engine/object/MethodRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/ads/AdsManager.h"
#include "game/config/LMCSettings.h"
#include "game/config/SharedUtils.h"
#include "game/core/GameManager.h"
#include "game/core/LMC_SaveSystem.h"
#include "game/core/SaveData.h"
#include "game/scenes/LMC_InterfaceController.h"
#include "game/scenes/LMC_InterfaceControllerServices.h"
#include "platform/native/NativeServices.h"

namespace Halcyra::Loomcraft {
namespace {
const bool Registered = engine::RegisterMethods<LMC_PlayerSelection>({
    {"SelectPrevious", &LMC_PlayerSelection::SelectPrevious},
    {"SelectNext", &LMC_PlayerSelection::SelectNext},
    {"SelectPlayer", &LMC_PlayerSelection::SelectPlayer},
    {"BackButton", &LMC_PlayerSelection::BackButton},
    {"UpdateCoinsText", &LMC_PlayerSelection::UpdateCoinsText},
    {"GetPlayerInfo", &LMC_PlayerSelection::GetPlayerInfo},
    {"SetSelectionButtonsState", &LMC_PlayerSelection::SetSelectionButtonsState},
});
// PurchasePlayer takes an argument, so it is registered through a lambda that supplies
// VirtualItem. The comma expression makes the constant true whatever Register returns.
const bool RegisteredPurchase = (engine::MethodRegistry::Register(LMC_PlayerSelection::StaticTypeName, "PurchasePlayer",
                                                                  [](engine::Component& c) {
                                                                      static_cast<LMC_PlayerSelection&>(c).PurchasePlayer(
                                                                          ItemPurchaseTypes::VirtualItem);
                                                                  }),
                                 true);

// The scene can hold the raw value 4, which counts as a coin purchase just as VirtualItem does.
bool BoughtWithCoins(ItemPurchaseTypes type) { return type == ItemPurchaseTypes::VirtualItem || static_cast<int>(type) == 4; }

} // namespace

void LMC_PlayerSelection::OnEnable() {
    InitializeAds();
    InitializeController();
}

// currentCounter holds the openings since the cycle began, and the ad belongs to the opening that
// finds it at 0. With AdCounter 3 the openings find 0, 1, 2; the third brings the count to 3 and
// resets it, so the fourth shows an ad again.
void LMC_PlayerSelection::InitializeAds() {
    auto placement = LMCSettings::GetPlacementByName(PlacementNames::PlayerSelection);
    const int c = currentCounter;
    currentCounter = c + 1;
    if (c == 0) {
        if (placement) {
            ++AdsShownCount;
            Fairhaul::AdsManager::ShowAds(*placement);
        } else {
            Shared::SharedUtils::ShowWarning_LMC("Placement not defined for " +
                                                 std::string(ToString(PlacementNames::PlayerSelection)) +
                                                 " in LMCSettings !");
        }
    } else if (c + 1 == AdCounter) {
        currentCounter = 0;
    }
}

void LMC_PlayerSelection::InitializeController() {
    UpdateCoinsText();
    // Must come before GetPlayerInfo, which reads the unlock flags that this call fills in.
    InitializePlayers();
    GetPlayerInfo();
}

void LMC_PlayerSelection::InitializePlayers() {
    LMCSettings::SetTotalPlayers(static_cast<int>(Players.size()));
    auto& list = SaveData::Record().PlayersData;
    if (list.empty()) {
        // Only an empty list gives the first character away unlocked; a list that already has
        // entries keeps its flags as they are.
        for (std::size_t i = 0; i < Players.size(); ++i) list.emplace_back(i == 0);
    } else {
        while (list.size() < Players.size()) list.emplace_back(false);
    }
    LMC_SaveSystem::SaveProgress();
}

bool LMC_PlayerSelection::IsPlayerUnlocked() const {
    if (currentPlayer < 0 || currentPlayer >= static_cast<int>(Players.size())) return false;
    const auto& player = Players[static_cast<std::size_t>(currentPlayer)];
    // A level lock is worked out afresh from the save's level and never reads isUnlocked.
    if (player.PurchaseType == ItemPurchaseTypes::LevelBased) return SaveData::Record().Level >= player.LevelRequired;
    if (BoughtWithCoins(player.PurchaseType)) {
        const auto& list = SaveData::Record().PlayersData;
        // An index past the end of the saved list reads as locked.
        return currentPlayer < static_cast<int>(list.size()) && list[static_cast<std::size_t>(currentPlayer)].isUnlocked;
    }
    // Types with neither a level nor a coin price are open to everyone.
    return true;
}

void LMC_PlayerSelection::GetPlayerInfo() {
    SetActive(PlayerInfoObject, EnablePlayerInfo);
    if (Players.empty()) return;
    // The index may come from the scene or from a longer list, so it is brought into range before
    // it is used: with 4 characters, 7 becomes 3 and -1 becomes 0.
    currentPlayer = std::clamp(currentPlayer, 0, static_cast<int>(Players.size()) - 1);
    const auto& shown = Players[static_cast<std::size_t>(currentPlayer)];
    for (std::size_t i = 0; i < Players.size(); ++i)
        if (static_cast<int>(i) != currentPlayer) SetActive(Players[i].PlayerObject, false);
    SetActive(shown.PlayerObject, true);
    if (auto* name = PlayerName.Get()) name->SetText(shown.PlayerName);

    auto* purchase = PurchaseButton_Virtual.Get();
    if (purchase) {
        purchase->Owner().SetActive(false);
        // This method runs on every redraw and may subscribe below. Without the clear, handlers
        // would pile up and one tap would buy several times.
        purchase->OnClick.Clear();
    }
    // With the lock setting off, every character counts as unlocked and the save's flags are not
    // consulted.
    const bool unlocked = !LMCSettings::GetLockPlayers() || IsPlayerUnlocked();
    if (unlocked) {
        SetActive(ChoosePlayer, GameManager::Instance().CurrentPlayer != currentPlayer);
    } else {
        SetActive(ChoosePlayer, false);
        if (EnablePlayerInfo) SetActive(PlayerInfoObject, true);
        if (auto* info = PlayerInfoText.Get()) info->SetText(shown.PlayerInfo);
        if (BoughtWithCoins(shown.PurchaseType) && purchase) {
            // The handler captures a handle and not the character's index, so it buys whichever
            // character is on show at the tap, and does nothing once the panel is gone.
            purchase->OnClick.Subscribe([self = engine::Handle<LMC_PlayerSelection>(this)] {
                if (auto* panel = self.Get()) panel->PurchasePlayer(ItemPurchaseTypes::VirtualItem);
            });
            purchase->Owner().SetActive(true);
            if (auto* amount = PurchaseAmount_Virtual.Get()) amount->SetText(std::to_string(shown.VirtualItemPrice));
        }
    }
    // The info box only explains a locked character.
    if (unlocked) SetActive(PlayerInfoObject, false);
    SetSelectionButtonsState();
}

void LMC_PlayerSelection::SetSelectionButtonsState() {
    // Each arrow goes dead at its end of the list: with 3 characters, previous at index 0 and next
    // at index 2. FighterChange relies on this to notice that it has run out of fighters.
    if (auto* previous = PreviousPlayer.Get()) previous->Interactable = currentPlayer > 0;
    if (auto* next = NextPlayer.Get()) next->Interactable = currentPlayer < static_cast<int>(Players.size()) - 1;
}

void LMC_PlayerSelection::SelectPrevious() {
    ButtonPressed();
    if (currentPlayer > 0) --currentPlayer;
    GetPlayerInfo();
}

void LMC_PlayerSelection::SelectNext() {
    ButtonPressed();
    if (currentPlayer < static_cast<int>(Players.size()) - 1) ++currentPlayer;
    GetPlayerInfo();
}

void LMC_PlayerSelection::SelectPlayer() {
    ButtonPressed();
    // No lock test happens here; the method relies on GetPlayerInfo keeping ChoosePlayer hidden
    // while the character is locked.
    GameManager::Instance().CurrentPlayer = currentPlayer;
    SetActive(ChoosePlayer, false);
}

void LMC_PlayerSelection::BackButton() {
    ButtonPressed();
    if (auto* ui = LMC_InterfaceController::Instance()) ui->ToggleGameObjects(ui->PlayerSelection.Get(), ui->MainMenu.Get());
}

void LMC_PlayerSelection::PurchasePlayer(ItemPurchaseTypes purchaseType) {
    auto& save = SaveData::Record();
    if (BoughtWithCoins(purchaseType) && currentPlayer >= 0 && currentPlayer < static_cast<int>(Players.size())) {
        const auto& shown = Players[static_cast<std::size_t>(currentPlayer)];
        const int price = shown.VirtualItemPrice;
        auto& native = platform::NativeServices::Current();
        // A balance equal to the price is enough: 300 coins buy a 300-coin character and leave 0.
        if (save.Coins < price) {
            native.ShowAlert("Purchase Failed", " You need " + std::to_string(price) + " coins to buy this item.", "Ok");
        } else {
            save.Coins -= price;
            if (currentPlayer < static_cast<int>(save.PlayersData.size()))
                save.PlayersData[static_cast<std::size_t>(currentPlayer)].isUnlocked = true;
            Menus::PlaySingleSFX(SoundType::VirtualItemPurchased);
            native.ShowAlert("Player Unlocked", " You have unlocked " + shown.PlayerName + ".", "Ok");
        }
    }
    // Comes after both the deduction and the flag, so the two are saved together; the redraw that
    // follows then swaps the purchase button for ChoosePlayer.
    LMC_SaveSystem::SaveProgress();
    UpdateCoinsText();
    GetPlayerInfo();
}

void LMC_PlayerSelection::DecreaseCoins(int amount) {
    SaveData::Record().Coins -= amount;
    UpdateCoinsText();
    LMC_SaveSystem::SaveProgress();
}

void LMC_PlayerSelection::UpdateCoinsText() {
    if (auto* coins = CoinsAmount.Get()) coins->SetText(std::to_string(SaveData::Record().Coins));
}

void LMC_PlayerSelection::ButtonPressed() { Menus::PlaySingleSFX(SoundType::ButtonPressed); }

} // namespace Halcyra::Loomcraft
