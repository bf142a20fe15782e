#pragma once
// The coin store, kept across scene loads: its panel (balance, one card per item, close
// button) and its items, read from the resources asset "Halcyra/Loomcraft/StoreItems".
//
// Object paths input scripts tap: CoinStore/StorePanel/Window/Items/<Identifier>,
// CoinStore/StorePanel/Window/CloseButton.
namespace Halcyra::Loomcraft {
class LMC_StoreManager;
}

namespace slapduel {

inline constexpr const char* StoreItemsResource = "Halcyra/Loomcraft/StoreItems";

// Builds the store; a second call while a store lives builds one that destroys itself.
Halcyra::Loomcraft::LMC_StoreManager* BuildStore();

} // namespace slapduel
