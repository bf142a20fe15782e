/*
 * Drives the main menu: enabling it starts the game's initialization, the ads and the menu music,
 * and the button methods open panels, links and native dialogs. OnEnable subscribes
 * InitializeController to the manager's initialized event and keeps the id in Handshake, where 0
 * means no subscription; InitializeController and OnDisable both give it back. Panel changes go to
 * LMC_InterfaceController. Share and reset answers arrive through callbacks that hold a handle, so
 * an answer coming after the menu is gone does not reach a dead object.
 */
#include "game/scenes/LMC_MainMenu.h"

#include "engine/app/Application.h"
#include "engine/app/Input.h"
#include "engine/core/Log.h"
#include "engine/object/MethodRegistry.h"
#include "engine/time/Time.h"
#include "game/ads/AdsManager.h"
#include "game/ads/Fairhaul.h"
#include "game/app/GameDescription.h"
#include "game/config/LMCSettings.h"
#include "game/config/SharedUtils.h"
#include "game/core/GameManager.h"
#include "game/core/LMC_SaveSystem.h"
#include "game/core/SaveData.h"
#include "game/scenes/LMC_InterfaceController.h"
#include "game/scenes/LMC_InterfaceControllerServices.h"

namespace Halcyra::Loomcraft {
namespace {

const bool Registered = engine::RegisterMethods<LMC_MainMenu>({
    {"PlayGame", &LMC_MainMenu::PlayGame},
    {"PlayerSelection", &LMC_MainMenu::PlayerSelection},
    {"ShareGame", &LMC_MainMenu::ShareGame},
    {"OpenSettingsScreen", &LMC_MainMenu::OpenSettingsScreen},
    {"CloseSettingsScreen", &LMC_MainMenu::CloseSettingsScreen},
    {"OpenExitScreen", &LMC_MainMenu::OpenExitScreen},
    {"CloseExitScreen", &LMC_MainMenu::CloseExitScreen},
    {"ExitGame", &LMC_MainMenu::ExitGame},
    {"PrivacyDialogue", &LMC_MainMenu::PrivacyDialogue},
    {"OpenMoreGames", &LMC_MainMenu::OpenMoreGames},
    {"RateGame", &LMC_MainMenu::RateGame},
    {"Facebook", &LMC_MainMenu::Facebook},
    {"Youtube", &LMC_MainMenu::Youtube},
    {"AskResetGame", &LMC_MainMenu::AskResetGame},
    {"ResetGame", &LMC_MainMenu::ResetGame},
    {"ButtonPressed", &LMC_MainMenu::ButtonPressed},
    {"InitializeAds", &LMC_MainMenu::InitializeAds},
});

// An unset link counts as not openable, so after a true result callers may dereference the
// optional.
bool IsAbsoluteLink(const std::optional<std::string>& url) { return url && engine::Application::IsOpenableURL(*url); }
} // namespace

void LMC_MainMenu::OnEnable() {
    // Clears any time scale left over from a pause or slow motion before the menu runs.
    engine::Time::SetScale(LMCSettings::Instance().DefaultTimeScale);
    auto& manager = GameManager::Instance();
    Handshake = manager.OnGameInitialized.Subscribe([self = engine::Handle<LMC_MainMenu>(this)] {
        if (auto* menu = self.Get()) menu->InitializeController();
    });
    // Called after the subscription, so an initialized event raised inside this call still reaches
    // the menu.
    manager.InitializeGame();
    InitializeAds();
    Menus::PlayMusicLoop(SoundType::MenusMusic);
    engine::Time::SetTargetFrameRate(60);
}

void LMC_MainMenu::OnDisable() {
    // Ask HasInstance first: during shutdown the manager may be gone before the menu, and its
    // event with it.
    if (Handshake != 0 && GameManager::HasInstance()) GameManager::Instance().OnGameInitialized.Unsubscribe(Handshake);
    Handshake = 0;
    // The menu's icon and video house ads go with it: they would sit over the fighters'
    // selection and the duel. Straight to the controller, so no ad switch keeps them up.
    if (auto* fh = Fairhaul::Fairhaul::Instance()) {
        fh->HideCrosspromoIcon();
        fh->HideCrosspromoVideo();
    }
}

void LMC_MainMenu::InitializeController() {
    // One notification per enable is enough, so the subscription ends here, before the screens are
    // closed.
    GameManager::Instance().OnGameInitialized.Unsubscribe(Handshake);
    Handshake = 0;
    if (auto* settings = SettingsScreen.Get()) settings->SetActive(false);
    if (auto* exit = ExitScreen.Get()) exit->SetActive(false);
}

void LMC_MainMenu::InitializeAds() {
    auto placement = LMCSettings::GetPlacementByName(PlacementNames::MainMenu);
    // Without a placement nothing below runs, so FirstLaunch stays as it was and no banner or
    // house ad is requested.
    if (!placement) {
        Shared::SharedUtils::ShowWarning_LMC("Placement not defined for " + std::string(ToString(PlacementNames::MainMenu)) +
                                             " in LMCSettings !");
        return;
    }
    auto& manager = GameManager::Instance();
    // The first pass skips ShowAds only; the icon, video and banner requests below run either way.
    // The flag lives on the manager, so it stays cleared when the menu is enabled again, and
    // ShowAds is then called.
    if (manager.FirstLaunch) manager.FirstLaunch = false; // the run's first menu is ad-free
    else Fairhaul::AdsManager::ShowAds(*placement);
    Fairhaul::AdsManager::ShowCrosspromoIcon();
    Fairhaul::AdsManager::ShowCrosspromoVideo();
    Fairhaul::AdsManager::ShowBanner(placement->PlacementName);
}

void LMC_MainMenu::ButtonPressed() { Menus::PlaySingleSFX(SoundType::ButtonPressed); }

void LMC_MainMenu::PlayGame() {
    ButtonPressed();
    // Without a live interface controller the click sound is still requested, but no panel
    // changes.
    if (auto* ui = LMC_InterfaceController::Instance()) ui->ToggleGameObjects(ui->MainMenu.Get(), ui->GamePlay.Get());
}

void LMC_MainMenu::PlayerSelection() {
    ButtonPressed();
    if (auto* ui = LMC_InterfaceController::Instance())
        ui->ToggleGameObjects(ui->MainMenu.Get(), ui->PlayerSelection.Get());
}

// Puts the product name, a dash, the platform name and the word Store on the first line, and
// ShareMessage after the line break.
std::string LMC_MainMenu::ShareText() const {
    return slapduel::GameDescription().ProductName + " - " + std::string(ToString(LMCSettings::Instance().Platform)) +
           " Store \n" + ShareMessage;
}

void LMC_MainMenu::ShareGame() {
    auto link = LMCSettings::GetRateUsURL();
    std::string shared;
    if (IsAbsoluteLink(link)) shared = *link;
    else
        engine::Log::Warning("Share: the store link \"" + link.value_or("") +
                             "\" is not an absolute http/https or store link; sharing the text alone");
    platform::NativeServices::Current().Share(
        ShareText(), shared, engine::Input::PointerPosition(),
        [self = engine::Handle<LMC_MainMenu>(this)](platform::ShareResult result) {
            if (auto* menu = self.Get()) menu->FinishedSharing(result);
        });
}

void LMC_MainMenu::FinishedSharing(platform::ShareResult result) {
    // Only a completed share is thanked. Closing the share sheet is the player's choice, so it is
    // neither thanked nor logged as a failure.
    switch (result) {
    case platform::ShareResult::Completed:
        platform::NativeServices::Current().ShowAlert("Share Successfull", "Thank you for sharing our game.", "Ok");
        break;
    case platform::ShareResult::Failed:
        engine::Log::Warning("Share: the game could not be shared");
        break;
    case platform::ShareResult::Closed:
        break;
    }
}

void LMC_MainMenu::OpenSettingsScreen() {
    ButtonPressed();
    if (auto* s = SettingsScreen.Get()) s->SetActive(true);
}

void LMC_MainMenu::CloseSettingsScreen() {
    ButtonPressed();
    // Only hides the screen; nothing is saved or put back here.
    if (auto* s = SettingsScreen.Get()) s->SetActive(false);
}

void LMC_MainMenu::OpenExitScreen() {
    ButtonPressed();
    if (auto* s = ExitScreen.Get()) s->SetActive(true);
}

void LMC_MainMenu::CloseExitScreen() {
    ButtonPressed();
    if (auto* s = ExitScreen.Get()) s->SetActive(false);
}

void LMC_MainMenu::ExitGame() { engine::Application::Quit(0); }

void LMC_MainMenu::PrivacyDialogue() {
    // Nothing while there is no controller, or before it has attached its consent component.
    if (auto* controller = Fairhaul::Fairhaul::Instance()) controller->ShowConsentDialogue();
}

// Returns false without trying when the link is unset or unusable, otherwise whatever OpenURL
// reports.
bool LMC_MainMenu::OpenLink(const std::optional<std::string>& url, const char* what) {
    if (!IsAbsoluteLink(url)) {
        engine::Log::Warning(std::string(what) + ": no link to open (\"" + url.value_or("") +
                             "\" is not an absolute http/https or store link)");
        return false;
    }
    return engine::Application::OpenURL(*url);
}

void LMC_MainMenu::OpenMoreGames() {
    ButtonPressed();
    OpenLink(LMCSettings::GetMoreGamesURL(), "More games");
}

void LMC_MainMenu::RateGame() {
    // Google and Apple ask the platform for a review, Amazon opens the store link, and UDP does
    // nothing.
    switch (LMCSettings::Instance().Platform) {
    case Platforms::Google:
    case Platforms::Apple:
        platform::NativeServices::Current().RequestStoreReview();
        break;
    case Platforms::Amazon:
        OpenLink(LMCSettings::GetRateUsURL(), "Rate");
        break;
    case Platforms::UDP:
        break;
    }
}

void LMC_MainMenu::Facebook() { OpenLink(LMCSettings::Instance().SocialMedia_Facebook, "Facebook"); }
void LMC_MainMenu::Youtube() { OpenLink(LMCSettings::Instance().SocialMedia_Youtube, "Youtube"); }

void LMC_MainMenu::AskResetGame() {
    ButtonPressed();
    // The answer is the caption of the pressed button, so ResetCaption and KeepCaption must
    // differ, or keeping would reset as well.
    platform::NativeServices::Current().ShowAlert(
        ResetTitle, ResetMessage, std::vector<std::string>{ResetCaption, KeepCaption},
        [self = engine::Handle<LMC_MainMenu>(this)](const std::string& pressed) {
            if (pressed != ResetCaption) return;
            if (auto* menu = self.Get()) menu->ResetGame();
            else engine::Log::Warning("Reset: the menu closed before the answer; nothing was reset");
        });
}

// Wipes progress in memory and in storage without asking; AskResetGame puts the question first.
// The stored progress is deleted before LoadProgress runs, so that the load does not bring the old
// values back. A fresh SaveData is in place before LoadProgress is called; during DeleteProgress,
// Instance is empty.
void LMC_MainMenu::ResetGame() {
    SaveData::Instance.reset();
    LMC_SaveSystem::DeleteProgress();
    SaveData::Instance = std::make_unique<SaveData>();
    LMC_SaveSystem::LoadProgress();
}

} // namespace Halcyra::Loomcraft
