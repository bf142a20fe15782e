/*
 * Builds the coin store's panel in code and wires it to the LMC_StoreManager on its root object.
 * BuildStore loads the items, makes a card for each and stores the card's button back in the item,
 * which is how the card colouring finds the cards afterwards. The root stays inactive until all of
 * this is in place. While the panel is active, StoreAffordability compares prices with the balance
 * and recolours the cards.
 */
#include "game/content/StoreContent.h"

#include "engine/core/Log.h"
#include "engine/json/JsonRecord.h"
#include "engine/object/GameObject.h"
#include "engine/scene/Resources.h"
#include "engine/ui/BackKey.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/characters/LMC_StoreManager.h"
#include "game/content/DrawLayers.h"
#include "game/content/GameWidgets.h"
#include "engine/ui/UiBuild.h"

namespace slapduel {
namespace {
using namespace widgets;
using engine::RectLayout;
namespace ui = engine::ui;
using engine::GameObject;
using Halcyra::Loomcraft::LMC_StoreManager;

struct StoreItems {
    std::vector<LMC_StoreManager::VirtualItem> VirtualItems;
    template <typename V>
    void Reflect(V& v) {
        v("VirtualItems", VirtualItems);
    }
};

// An empty list is the answer to each failure, so the store is still built, just without cards. A
// missing asset is passed over silently; an unreadable or malformed one is logged.
std::vector<LMC_StoreManager::VirtualItem> LoadItems() {
    auto asset = engine::Resources::LoadText(StoreItemsResource);
    StoreItems items;
    if (asset.Is(engine::ReadFailure::Missing)) return {};
    if (asset.Is(engine::ReadFailure::Unreadable)) {
        engine::Log::Error("Store items unreadable: " + asset.Error());
        return {};
    }
    // A parse that fails part way may have filled some items already, so the whole list is
    // dropped.
    if (auto r = engine::json::FromJsonOverwrite(*asset, items); !r) {
        engine::Log::Error("Store items unreadable: " + r.Error());
        return {};
    }
    return items.VirtualItems;
}

// Elements here take two layouts: the first suits the wide window, where cards stand in a row, the
// second the tall one, where they form a column. The returned button sits on the card object
// itself, which Refresh relies on.
engine::Button& ItemCard(GameObject* parent, const LMC_StoreManager::VirtualItem& item, int index, int count) {
    const float spacing = 250.f;
    // Centres the cards on the holder's middle. Three cards give x = -250, 0, 250 and py = -196,
    // 0, 196; two give x = -125 and 125. Three cards span 730 of the holder's 800 in a row and 578
    // of its 600 in a column; a fourth would need 980 and 774.
    const float x = (static_cast<float>(index) - static_cast<float>(count - 1) / 2.f) * spacing;
    const float py = (static_cast<float>(index) - static_cast<float>(count - 1) / 2.f) * 196.f;
    GameObject* card = ui::Element(item.Identifier, parent, RectLayout::At({0.5f, 0.5f}, {x, 0.f}, {230.f, 300.f}),
                            RectLayout::At({0.5f, 0.5f}, {0.f, py}, {560.f, 186.f}));
    auto& bg = card->AddComponent<engine::Image>();
    bg.Tint = Look::Card;
    bg.CornerRadius = 24.f;
    auto& button = card->AddComponent<engine::Button>();
    // Refresh looks this child up by the name "Icon", and the price tag below by "PriceTag";
    // renaming either stops its recolouring without an error.
    auto* icon = ui::Element("Icon", card, RectLayout::At({0.5f, 0.f}, {0.f, 66.f}, {110.f, 110.f}),
                      RectLayout::At({0.f, 0.5f}, {86.f, 0.f}, {130.f, 130.f}));
    // Art on the card ignores taps so that they reach the card's button.
    ui::AddImage(*icon, item.Icon).RaycastTarget = false;
    Label(card, "Name", RectLayout::At({0.5f, 0.f}, {0.f, 142.f}, {220.f, 40.f}), item.Name, 26.f, Look::Ink, false,
          RectLayout::At({0.f, 0.5f}, {360.f, -60.f}, {360.f, 40.f})).Bold = true;
    // What the item gives, as authored.
    auto& gives = Label(card, "Gives", RectLayout::At({0.5f, 0.f}, {0.f, 196.f}, {212.f, 66.f}), item.Description, 17.f, Look::Ink,
                        false, RectLayout::At({0.f, 0.5f}, {360.f, -14.f}, {380.f, 50.f}));
    gives.Bold = false;
    auto* price = ui::Element("PriceTag", card, RectLayout::At({0.5f, 1.f}, {0.f, -34.f}, {170.f, 52.f}),
                       RectLayout::At({0.f, 0.5f}, {380.f, 52.f}, {170.f, 52.f}));
    ui::AddImage(*price, "Art/UI/button_green", 24.f).RaycastTarget = false;
    auto* coin = ui::Element("Coin", price, RectLayout::At({0.f, 0.5f}, {30.f, -2.f}, {44.f, 44.f}));
    ui::AddImage(*coin, "Art/UI/icon_coin").RaycastTarget = false;
    // The store fills "Name" and "Price" from the item; "Price" sits on the tag.
    Label(card, "Price", RectLayout::At({0.5f, 1.f}, {18.f, -38.f}, {100.f, 44.f}), "", 30.f, Look::White, true,
          RectLayout::At({0.f, 0.5f}, {398.f, 48.f}, {100.f, 44.f}));
    return button;
}

// Items the balance does not cover look it: the card fades, the icon greys, the price tag
// turns red. They stay tappable, so the store can say why they cannot be bought.
class StoreAffordability : public engine::Component {
    SD_COMPONENT(StoreAffordability)
public:
    engine::Handle<LMC_StoreManager> Store;
    void OnEnable() override { Refresh(); }
    // Polled, so a change of balance shows without the store having to announce it.
    void Update() override { Refresh(); }

private:
    void Refresh() {
        auto* store = Store.Get();
        if (!store) return;
        for (const auto& item : store->VirtualItems) {
            auto* button = item.ItemButton.Get();
            if (!button) continue;
            GameObject& card = button->Owner();
            const bool affordable = store->CurrencyCheck(item.Price, item.Currency);
            // Both outcomes are written each time, so a card gets its normal look back once the
            // balance covers the price.
            if (auto* bg = card.GetComponent<engine::Image>()) bg->Tint = affordable ? Look::Card : Look::CardOutOfReach;
            if (auto* icon = card.FindChild("Icon"))
                if (auto* image = icon->GetComponent<engine::Image>())
                    image->Tint = affordable ? Look::White : Look::ArtOutOfReach;
            if (auto* tag = card.FindChild("PriceTag"))
                if (auto* image = tag->GetComponent<engine::Image>())
                    image->Sprite = affordable ? "Art/UI/button_green" : "Art/UI/button_red";
        }
    }
};
} // namespace

LMC_StoreManager* BuildStore() {
    GameObject* root = ui::CanvasRoot("CoinStore", DrawLayer::CoinStore);
    // Held inactive so the manager's start-up runs at the end, with StorePanel and the item
    // buttons already set.
    root->SetActive(false);
    auto& store = root->AddComponent<LMC_StoreManager>();
    GameObject* panel = ui::Element("StorePanel", root, RectLayout::Stretch());
    Dimmer(panel, "Dim");
    GameObject* window = TitledPanel(panel, "Window", "COIN STORE", {860.f, 520.f}, engine::Vec2{660.f, 860.f});
    store.Coins = &CoinBadge(window, "Coins", RectLayout::At({0.f, 0.f}, {50.f, 96.f}, {220.f, 60.f}, {0.f, 0.5f}),
                             RectLayout::At({0.5f, 0.f}, {0.f, 110.f}, {220.f, 60.f}));
    Label(window, "Hint", RectLayout::At({1.f, 0.f}, {-40.f, 96.f}, {420.f, 44.f}, {1.f, 0.5f}), "Boosts last forever!", 26.f, Look::Ink, false,
          RectLayout::At({0.5f, 1.f}, {0.f, -66.f}, {540.f, 44.f})).Align = engine::TextAlign::Right;
    GameObject* items = ui::Element("Items", window, RectLayout::At({0.5f, 0.5f}, {0.f, 50.f}, {800.f, 320.f}),
                             RectLayout::At({0.5f, 0.5f}, {0.f, 40.f}, {600.f, 600.f}));
    // Set before the loop: the buttons are stored inside these items, so replacing the list later
    // would drop them and cut the cards off from Refresh.
    store.VirtualItems = LoadItems();
    const int count = static_cast<int>(store.VirtualItems.size());
    for (int i = 0; i < count; ++i)
        store.VirtualItems[static_cast<std::size_t>(i)].ItemButton =
            &ItemCard(items, store.VirtualItems[static_cast<std::size_t>(i)], i, count);
    Bind(RoundButton(window, "CloseButton", RectLayout::At({1.f, 0.f}, {-10.f, 10.f}, {92.f, 92.f}), "Art/UI/icon_close",
                     RectLayout::At({1.f, 0.f}, {-26.f, 14.f}, {92.f, 92.f})),
         &store,
         &LMC_StoreManager::CloseStore);
    store.StorePanel = panel;
    // On the panel, not the root, so neither the colouring nor the back key runs while the panel
    // is hidden.
    panel->AddComponent<StoreAffordability>().Store = &store;
    panel->AddComponent<engine::BackKey>().OnBack = [h = engine::Handle<LMC_StoreManager>(&store)] {
        if (auto* s = h.Get()) s->CloseStore();
    };
    root->SetActive(true); // creation: registers, keeps itself across loads, hides the panel
    // Not &store: when a store already lives, the one just built is the one that goes.
    return LMC_StoreManager::Instance();
}

} // namespace slapduel
