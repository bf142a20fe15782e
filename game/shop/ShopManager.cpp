/*
 * Sells two upgrades against the coins in the save record. Start copies the saved prices into the
 * shop and shows or locks each upgrade; both purchase methods then pass a table of member pointers
 * to the shared Purchase. That method checks the limit and the coins, changes the record, saves it
 * and refreshes the texts. Without a loaded record the shop disables its buttons and sells
 * nothing.
 */
#include "game/shop/ShopManager.h"

#include "game/core/LMC_SaveSystem.h"
#include "game/core/SaveData.h"

#include "engine/core/Log.h"
#include "engine/object/MethodRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <string>

using Halcyra::Loomcraft::LMC_SaveSystem;
using Halcyra::Loomcraft::SaveData;

namespace {
const bool Registered = engine::RegisterMethods<ShopManager>({
    {"PurchaseHealth", &ShopManager::PurchaseHealth},
    {"PurchaseSlapPower", &ShopManager::PurchaseSlapPower},
});

void SetText(const engine::Handle<engine::Text>& text, int value) {
    if (auto* t = text.Get()) t->SetText(std::to_string(value));
}

void SetInteractable(const engine::Handle<engine::Button>& button, bool interactable) {
    if (auto* b = button.Get()) b->Interactable = interactable;
}

void SetShown(const engine::Handle<engine::GameObject>& object, bool shown) {
    if (auto* o = object.Get()) o->SetActive(shown);
}
} // namespace

// The two upgrades differ only in which saved fields and widgets they use.
struct ShopManager::Upgrade {
    // These are pointers to members, not to objects, so one static table works with whichever
    // record and shop exist at the time of the purchase.
    int SaveData::*Counter;
    int SaveData::*Value;
    int SaveData::*Price;
    int ShopManager::*ShownPrice;
    engine::Handle<engine::Button> ShopManager::*Button;
    engine::Handle<engine::Text> ShopManager::*PriceText;
    engine::Handle<engine::GameObject> ShopManager::*PriceBackground;
};

void ShopManager::Start() {
    auto* save = SaveData::Instance.get();
    if (!save) {
        engine::Log::Error("ShopManager: no progress record is loaded; the shop stays closed");
        SetInteractable(healthBtn, false);
        SetInteractable(slapPowerBtn, false);
        return;
    }
    healthPrice = save->HealthPrice;
    slapPowerPrice = save->SlapPowerPrice;

    if (save->PlayerHealthPurchaseCounter < PurchaseLimit) {
        SetText(healthPriceTxt, healthPrice);
    } else {
        SetInteractable(healthBtn, false);
        SetShown(healthTextBg, false);
    }
    if (save->PlayerSlapPowerPurchaseCounter < PurchaseLimit) {
        SetText(slapPowerPriceTxt, slapPowerPrice);
    } else {
        SetInteractable(slapPowerBtn, false);
        SetShown(slapTextBg, false);
    }
    SetText(coinsText, save->Coins);
}

// Each refusal returns before the record is changed, so a failed purchase costs nothing.
void ShopManager::Purchase(const Upgrade& upgrade) {
    auto* save = SaveData::Instance.get();
    if (!save) {
        engine::Log::Error("ShopManager: no progress record is loaded; nothing is bought");
        return;
    }
    // With a limit of 5, a counter of 4 still buys the fifth step and a counter of 5 is refused.
    if (save->*upgrade.Counter > PurchaseLimit - 1) {
        SetInteractable(this->*upgrade.Button, false);
        return;
    }
    const int price = this->*upgrade.ShownPrice;
    if (save->Coins < price) {
        SetShown(NotEmoughCoins, true);
        return;
    }
    save->*upgrade.Counter += 1;
    save->Coins -= price;
    SetText(coinsText, save->Coins);
    // From 100, five steps give 110, 121, 133, 146 and 160. A value below 10 stays as it is,
    // because its tenth rounds down to 0.
    save->*upgrade.Value = Grow(save->*upgrade.Value);
    save->*upgrade.Price += PriceStep;
    this->*upgrade.ShownPrice = save->*upgrade.Price;
    // Saved only after counter, coins, value and price have all changed, so the file never gets a
    // half-made purchase from here.
    LMC_SaveSystem::SaveProgress();
    SetText(this->*upgrade.PriceText, this->*upgrade.ShownPrice);
}

void ShopManager::PurchaseHealth() {
    // The order must follow the fields of Upgrade: the first three have the same type, so the
    // compiler would accept them swapped.
    static const Upgrade health{&SaveData::PlayerHealthPurchaseCounter, &SaveData::PlayerHealth,
                                &SaveData::HealthPrice,                 &ShopManager::healthPrice,
                                &ShopManager::healthBtn,                &ShopManager::healthPriceTxt,
                                &ShopManager::healthTextBg};
    Purchase(health);
}

void ShopManager::PurchaseSlapPower() {
    static const Upgrade slapPower{&SaveData::PlayerSlapPowerPurchaseCounter, &SaveData::SlapPower,
                                   &SaveData::SlapPowerPrice,                 &ShopManager::slapPowerPrice,
                                   &ShopManager::slapPowerBtn,                &ShopManager::slapPowerPriceTxt,
                                   &ShopManager::slapTextBg};
    Purchase(slapPower);
}
