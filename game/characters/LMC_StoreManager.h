#pragma once
// The coin store: a panel kept across scene loads with the balance and one button per
// virtual item. Pressing an item checks the balance, asks for confirmation in a two-button
// alert ("Purchase" / "Cancel"), then takes the coins, grants the item, saves and confirms.
// Only one purchase is pending at a time; a second prompt replaces the first.
//
// The balance is checked again when the purchase completes and the pending item is cleared
// afterwards, so a second "Purchase" completion never charges twice nor saves a negative
// balance.
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "game/core/SharedEnums.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {
class Button;
class Text;
} // namespace engine

namespace Halcyra::Loomcraft {

class LMC_StoreManager : public engine::Component {
    SD_COMPONENT(LMC_StoreManager)
public:
    struct VirtualItem {
        std::string Name;
        std::string Description;
        std::string Identifier; // decides what the purchase grants
        CurrencyTypes Currency = CurrencyTypes::Coins;
        int Price = 0;
        std::string Icon; // sprite resource path
        engine::Handle<engine::Button> ItemButton; // children "Name" (text), "Price" (text), "Icon" (image)

        template <typename V>
        void Reflect(V& v) {
            v("Name", Name);
            v("Description", Description);
            v("Identifier", Identifier);
            v("Currency", Currency);
            v("Price", Price);
            v("Icon", Icon);
        }
    };

    static LMC_StoreManager* Instance() { return instance.Get(); }

    std::vector<VirtualItem> VirtualItems;
    engine::Handle<engine::GameObject> StorePanel;
    engine::Handle<engine::Text> Coins;
    int tempID = 0;
    std::optional<std::string> tempIdentifer; // empty: nothing pending
    CurrencyTypes tempCurrency = CurrencyTypes::Coins;

    void Awake() override;

    void OpenStore(bool StopTime);
    void CloseStore();
    void QueuePurchaseVirtualItem(int id);
    void ShowItemPurchasePrompt(const std::string& itemName, const std::string& itemPrice,
                                const std::string& identifier, CurrencyTypes currency);
    void ConfirmItemPurchase(const std::string& buttonPressed);
    void PurchaseVirtualItem();
    bool CurrencyCheck(int amount, CurrencyTypes currency) const;
    void UpdateCoins();
    void ButtonPressed();
    void InitializeStore();

    // What an item gives the player, by identifier (the store's own messages aside).
    static void GrantItem(const std::string& identifier);

private:
    static inline engine::Handle<LMC_StoreManager> instance;
};

} // namespace Halcyra::Loomcraft
