#pragma once
// The upgrade shop: coins earned in duels buy more health and more slap power for the
// player's fighter. Each upgrade can be bought five times; a purchase raises the saved value
// by a tenth (whole numbers) and the next price by 200 coins. The fighter reads the values
// at its next start, so a purchase never changes a running duel.
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"

namespace engine {
class Button;
class Text;
} // namespace engine

class ShopManager : public engine::Component {
    SD_COMPONENT(ShopManager)
public:
    static constexpr int PurchaseLimit = 5;
    static constexpr int PriceStep = 200;
    static constexpr int GrowthPercent = 10;

    engine::Handle<engine::GameObject> NotEmoughCoins; // shown when the coins do not cover a price
    engine::Handle<engine::Button> healthBtn;
    engine::Handle<engine::Button> slapPowerBtn;
    engine::Handle<engine::Text> healthPriceTxt;
    engine::Handle<engine::Text> slapPowerPriceTxt;
    engine::Handle<engine::Text> coinsText;
    engine::Handle<engine::GameObject> healthTextBg;
    engine::Handle<engine::GameObject> slapTextBg;
    int healthPrice = 0;
    int slapPowerPrice = 0;

    void Start() override;
    void PurchaseHealth();
    void PurchaseSlapPower();

    // One upgrade step in whole numbers: value + value * 10 / 100, the fraction dropped.
    static int Grow(int value) { return value + value * GrowthPercent / 100; }

private:
    struct Upgrade;
    void Purchase(const Upgrade& upgrade);
};
