#pragma once
// The gameplay scene's menu side: the main-menu panel, the character-selection panel and the
// interface controller that switches them with the level panel. The level panel is built by
// the gameplay scene's builder, inactive; BuildMenuPanels then shows the main menu.
//
// Object paths input scripts tap:
//   MainMenu/PlayButton, MainMenu/CharactersButton, MainMenu/ShopButton,
//   MainMenu/BottomBar/{SettingsButton, ShareButton, RateButton, MoreGamesButton},
//   MainMenu/SocialBar/{FacebookButton, YoutubeButton, PrivacyButton, ResetButton},
//   MainMenu/ExitButton, MainMenu/ExitScreen/Window/{YesButton, NoButton}
//   the reset question: NativeDialogs/Alert/Panel/Buttons/{Reset, Cancel}
//   PlayerSelection/{BackButton, PreviousButton, NextButton, ChooseButton, PurchaseButton}
// The share text's closing line and the menu's other authored values sit in MainMenuPanel.cpp.
namespace engine {
class GameObject;
}

namespace Halcyra::Loomcraft {
class LMC_InterfaceController;
}

namespace slapduel {

inline constexpr const char* MainMenuPanelName = "MainMenu";
inline constexpr const char* PlayerSelectionPanelName = "PlayerSelection";

// The main-menu panel (a root with its own canvas), built inactive.
engine::GameObject* BuildMainMenuPanel();
// The character-selection panel, built inactive; its characters follow the level panel's order.
engine::GameObject* BuildPlayerSelectionPanel();
// Both panels and the interface controller over them and `levelPanel` (may be null). The
// controller shows the main menu, or with `openOnLevelPanel` keeps the level panel on and the
// duel started (the end dialogs' next duel).
Halcyra::Loomcraft::LMC_InterfaceController* BuildMenuPanels(engine::GameObject* levelPanel,
                                                             bool openOnLevelPanel = false);

// Switches from the main menu to the level panel at once, without a fade, as if play had been
// pressed (tests and tools that start in the duel).
void StartLevelPanelNow();

} // namespace slapduel
