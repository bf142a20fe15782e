/*
 * Keeps one store alive across scenes and sells its items for coins in two steps. A tap on an item
 * checks the balance, remembers the item as pending and opens a platform prompt; the prompt's
 * answer comes back through a callback to ConfirmItemPurchase, which either completes the purchase
 * or drops it. tempID, tempIdentifer and tempCurrency carry the pending item between the two
 * steps, and a set tempIdentifer is what marks a purchase as open. Completion checks the balance
 * again, takes the coins, grants the boost and saves, in that order.
 */
#include "game/characters/LMC_StoreManager.h"

#include "engine/core/Log.h"
#include "engine/object/MethodRegistry.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/config/LMCSettings.h"
#include "game/core/LMC_SaveSystem.h"
#include "game/core/SaveData.h"
#include "game/scenes/LMC_InterfaceControllerServices.h"
#include "platform/native/NativeServices.h"

#include <algorithm>

namespace Halcyra::Loomcraft {
namespace {
const bool Registered = engine::RegisterMethods<LMC_StoreManager>({
    {"CloseStore", &LMC_StoreManager::CloseStore},
    {"PurchaseVirtualItem", &LMC_StoreManager::PurchaseVirtualItem},
    {"UpdateCoins", &LMC_StoreManager::UpdateCoins},
    {"ButtonPressed", &LMC_StoreManager::ButtonPressed},
});
// OpenStore takes a flag that a call by name cannot pass, so each value gets a registered name of
// its own: OpenStore leaves time running and OpenStorePaused changes the time scale.
const bool RegisteredOpen = (engine::MethodRegistry::Register(LMC_StoreManager::StaticTypeName, "OpenStore",
                                                              [](engine::Component& c) {
                                                                  static_cast<LMC_StoreManager&>(c).OpenStore(false);
                                                              }),
                             engine::MethodRegistry::Register(LMC_StoreManager::StaticTypeName, "OpenStorePaused",
                                                              [](engine::Component& c) {
                                                                  static_cast<LMC_StoreManager&>(c).OpenStore(true);
                                                              }),
                             true);

// A button without this child, or a child without a Text, is left as it is.
void SetChildText(engine::GameObject& parent, const char* child, const std::string& text) {
    if (auto* go = parent.FindChild(child))
        if (auto* t = go->GetComponent<engine::Text>()) t->SetText(text);
}
} // namespace

void LMC_StoreManager::Awake() {
    if (instance.IsLive() && instance.Get() != this) {
        // A second store, such as one in a newly loaded scene, removes its own object and leaves
        // the first in place. The return must follow at once, as this component goes with its
        // owner.
        engine::GameObject::DestroyImmediate(&Owner());
        return;
    }
    instance = this;
    engine::GameObject::DontDestroyOnLoad(&Owner());
    InitializeStore();
    Invoke("UpdateCoins", 2.f);
}

// Adds click handlers without clearing old ones, so it must run once per store; a second run would
// queue every tap twice. Awake calls it only for the store that stays.
void LMC_StoreManager::InitializeStore() {
    if (auto* panel = StorePanel.Get()) panel->SetActive(false);
    for (std::size_t i = 0; i < VirtualItems.size(); ++i) {
        auto& item = VirtualItems[i];
        auto* button = item.ItemButton.Get();
        if (!button) continue;
        SetChildText(button->Owner(), "Name", item.Name);
        SetChildText(button->Owner(), "Price", std::to_string(item.Price));
        if (auto* icon = button->Owner().FindChild("Icon"))
            if (auto* image = icon->GetComponent<engine::Image>()) image->Sprite = item.Icon;
        // The position in VirtualItems is the item's id and is copied into the handler, so the
        // list must not be reordered after this.
        const int id = static_cast<int>(i);
        button->OnClick.Subscribe([self = engine::Handle<LMC_StoreManager>(this), id] {
            if (auto* store = self.Get()) store->QueuePurchaseVirtualItem(id);
        });
    }
}

void LMC_StoreManager::OpenStore(bool StopTime) {
    UpdateCoins();
    if (auto* panel = StorePanel.Get()) panel->SetActive(true);
    ButtonPressed();
    if (StopTime) engine::Time::SetScale(LMCSettings::Instance().PauseTimeScale);
}

void LMC_StoreManager::CloseStore() {
    UpdateCoins();
    if (auto* panel = StorePanel.Get()) panel->SetActive(false);
    // Sets the default scale whether or not the store was opened with StopTime.
    engine::Time::SetScale(LMCSettings::Instance().DefaultTimeScale);
    ButtonPressed();
}

void LMC_StoreManager::QueuePurchaseVirtualItem(int id) {
    if (id < 0 || id >= static_cast<int>(VirtualItems.size())) {
        engine::Log::Warning("Store: no item " + std::to_string(id));
        return;
    }
    const auto& item = VirtualItems[static_cast<std::size_t>(id)];
    // This first check only decides whether to ask; no coins are taken until PurchaseVirtualItem.
    if (CurrencyCheck(item.Price, item.Currency)) {
        tempID = id;
        ShowItemPurchasePrompt(item.Name, std::to_string(item.Price), item.Identifier, item.Currency);
    } else {
        platform::NativeServices::Current().ShowAlert(
            "Purchase Failed", " You don't have enough " + std::string(ToString(item.Currency)) + ".", "Ok");
    }
}

void LMC_StoreManager::ShowItemPurchasePrompt(const std::string& itemName, const std::string& itemPrice,
                                              const std::string& identifier, CurrencyTypes currency) {
    // From here on a purchase is pending. tempID cannot show that by itself, because 0 is both its
    // cleared value and the first item's id.
    tempIdentifer = identifier;
    tempCurrency = currency;
    platform::NativeServices::Current().ShowAlert(
        "Confirm your purchase",
        "Do you want to buy " + itemName + " for " + itemPrice + " " + std::string(ToString(currency)) + "?",
        std::vector<std::string>{"Purchase", "Cancel"},
        [self = engine::Handle<LMC_StoreManager>(this)](const std::string& pressed) {
            if (auto* store = self.Get()) store->ConfirmItemPurchase(pressed);
        });
}

void LMC_StoreManager::ConfirmItemPurchase(const std::string& buttonPressed) {
    // The strings must match the button captions given to ShowAlert exactly; any other answer
    // leaves the pending purchase as it was.
    if (buttonPressed == "Purchase") {
        PurchaseVirtualItem();
    } else if (buttonPressed == "Cancel") {
        tempID = 0;
        tempIdentifer.reset();
    }
}

void LMC_StoreManager::PurchaseVirtualItem() {
    if (!tempIdentifer) return;
    if (tempID < 0 || tempID >= static_cast<int>(VirtualItems.size())) {
        tempID = 0;
        tempIdentifer.reset();
        return;
    }
    // A copy, so the price charged and the name in the closing alert come from the same item
    // whatever the calls in between do to the list.
    const VirtualItem item = VirtualItems[static_cast<std::size_t>(tempID)];
    auto& native = platform::NativeServices::Current();
    // The balance may have changed since the prompt opened (another purchase, a reset).
    if (!CurrencyCheck(item.Price, tempCurrency)) {
        native.ShowAlert("Purchase Failed", " You don't have enough " + std::string(ToString(tempCurrency)) + ".", "Ok");
        tempID = 0;
        tempIdentifer.reset();
        UpdateCoins();
        return;
    }
    if (tempCurrency == CurrencyTypes::Coins) SaveData::Record().Coins -= item.Price;
    // Needs tempIdentifer still set, so the pending state is cleared only at the end.
    GrantItem(*tempIdentifer);
    Menus::PlaySingleSFX(SoundType::VirtualItemPurchased);
    // Follows the deduction and the grant so that both reach the save together; saving between
    // them could keep the charge without the boost.
    LMC_SaveSystem::SaveProgress();
    native.ShowAlert("Item Purchased", item.Name + " Added to Your Inventory !", "Ok");
    UpdateCoins();
    // Done: a repeated completion for this prompt finds nothing pending.
    tempID = 0;
    tempIdentifer.reset();
}

// Only coins can pass; any other currency is refused whatever the balance, as is a check made
// before a save exists. An exact balance passes: 100 coins cover a price of 100.
bool LMC_StoreManager::CurrencyCheck(int amount, CurrencyTypes currency) const {
    return currency == CurrencyTypes::Coins && SaveData::Instance && SaveData::Instance->Coins >= amount;
}

void LMC_StoreManager::UpdateCoins() {
    if (auto* coins = Coins.Get())
        if (SaveData::Instance) coins->SetText(std::to_string(SaveData::Instance->Coins));
}

void LMC_StoreManager::ButtonPressed() { Menus::PlaySingleSFX(SoundType::ButtonPressed); }

// Boosts are added to the saved values and no ownership is recorded, so they stack: buying
// golden_glove twice raises SlapPower by 20. The identifiers must match those authored on the
// items letter for letter.
void LMC_StoreManager::GrantItem(const std::string& identifier) {
    auto& save = SaveData::Record();
    // The store's boosts add to the fighter's starting values, on top of the upgrade shop.
    if (identifier == "golden_glove") {
        save.SlapPower += 10;
    } else if (identifier == "champion_crown") {
        save.PlayerHealth += 25;
    } else if (identifier == "treasure_chest") {
        save.PlayerHealth += 5;
        save.SlapPower += 5;
    } else if (identifier == "onehundred_bullets") {
        engine::Log::Info("One Hundred Bullets");
    }
}

} // namespace Halcyra::Loomcraft
