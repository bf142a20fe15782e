#pragma once
// The main-menu panel's controller: on every activation it resets the time scale, joins the
// start-up handshake, places the menu's ads (none on the run's first menu), starts the menu
// music and sets 60 frames per second. It carries the handlers of the menu's buttons.
//
// Links (more games, rate, social pages, the shared store link) are opened or shared only
// when they are absolute http/https or store links; anything else gets a warning.
#include "engine/core/Event.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "platform/native/NativeServices.h"

#include <optional>
#include <string>

namespace Halcyra::Loomcraft {

class LMC_MainMenu : public engine::Component {
    SD_COMPONENT(LMC_MainMenu)
public:
    std::string ShareMessage; // closing line of the share text
    engine::Handle<engine::GameObject> SettingsScreen;
    engine::Handle<engine::GameObject> ExitScreen;

    void OnEnable() override;
    void OnDisable() override;

    // Button handlers.
    void PlayGame();
    void PlayerSelection();
    void ShareGame();
    void OpenSettingsScreen();
    void CloseSettingsScreen();
    void OpenExitScreen();
    void CloseExitScreen();
    void ExitGame();
    void PrivacyDialogue();
    void OpenMoreGames();
    void RateGame();
    void Facebook();
    void Youtube();
    // The reset button: asks first in a two-button alert; only ResetCaption resets.
    void AskResetGame();
    // Wipes all progress at once: a fresh save record and file.
    void ResetGame();

    static constexpr const char* ResetTitle = "Reset progress?";
    static constexpr const char* ResetMessage = "Coins, levels, upgrades and fighters will all be lost.";
    static constexpr const char* ResetCaption = "Reset";
    static constexpr const char* KeepCaption = "Cancel";

    // Completion of the share sheet: only a completed share is thanked.
    void FinishedSharing(platform::ShareResult result);
    void ButtonPressed();
    void InitializeController();
    void InitializeAds();

    // The text ShareGame shares.
    std::string ShareText() const;
    // Opens `url` when it is an absolute http/https or store link; otherwise a warning naming `what`.
    static bool OpenLink(const std::optional<std::string>& url, const char* what);

private:
    engine::SubscriptionId Handshake = 0;
};

} // namespace Halcyra::Loomcraft
