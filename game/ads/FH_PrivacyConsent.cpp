/*
 * Settles the privacy question and then lets mediation start. InitializePrivacy marks a missing
 * answer as not answered and starts the region lookup, whose every outcome ends in
 * InitializeConsent; that builds the dialog and either shows it or goes on to HideConsent.
 * HideConsent is the common exit, reached with or without a dialog, and it starts mediation
 * through the Fairhaul controller. The stored preference is the state shared by the component, the
 * dialog and the controller, so it has to be written before HideConsent runs.
 */
#include "game/ads/FH_PrivacyConsent.h"

#include "engine/app/Application.h"
#include "engine/object/MethodRegistry.h"
#include "engine/scene/Resources.h"
#include "engine/storage/Preferences.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/ads/FHBuildConfig.h"
#include "game/ads/FHSettings.h"
#include "game/ads/Fairhaul.h"
#include "game/app/StudioServer.h"
#include "game/config/SharedUtils.h"

#include <nlohmann/json.hpp>

namespace Halcyra::Fairhaul {
namespace {

using Shared::SharedUtils;

// The initializer runs for its side effect of registering the methods under these names. The
// second registration happens only if the first one returns true.
const bool Registered = engine::RegisterMethods<FH_PrivacyConsent>({
                            {"InitializeConsent", &FH_PrivacyConsent::InitializeConsent},
                            {"ShowConsent", &FH_PrivacyConsent::ShowConsent},
                            {"HideConsent", &FH_PrivacyConsent::HideConsent},
                        }) &&
                        engine::RegisterMethods<ConsentDialogue>({
                            {"CheckConsentStatus", &ConsentDialogue::CheckConsentStatus},
                            {"AcceptConsentStatus", &ConsentDialogue::AcceptConsentStatus},
                            {"CloseConsentDialogue", &ConsentDialogue::CloseConsentDialogue},
                            {"OpenPrivacyURL", &ConsentDialogue::OpenPrivacyURL},
                        });

constexpr std::string_view LookupError = "Region Status : Validate EEA region status via Google service error: ";

// The default 0 equals Refused, so an absent preference never reads as consent. It also cannot be
// told from a real refusal here, which is why isConsentRequired asks HasKey as well.
int StoredAnswer() {
    return engine::Preferences::Get().GetInt(FH_PrivacyConsent::PreferenceKey, 0);
}

} // namespace

std::string_view ToString(EEARegionStatus value) {
    switch (value) {
    case EEARegionStatus::Unknown: return "Unknown";
    case EEARegionStatus::InEEA: return "InEEA";
    case EEARegionStatus::NotInEEA: return "NotInEEA";
    }
    // Reached only by a value outside the enumeration, such as one made by a cast.
    return "";
}

// The last parse argument turns exceptions off, so bad text comes back as a discarded value. For
// example, a member of true gives InEEA, {} gives Unknown without an error, and [] gives Unknown
// with a reason.
RegionReading ReadRegionAnswer(std::string_view body) {
    const auto json = nlohmann::json::parse(body, nullptr, false);
    if (json.is_discarded()) return {EEARegionStatus::Unknown, "the answer is not JSON"};
    if (!json.is_object()) return {EEARegionStatus::Unknown, "the answer is not a JSON object"};
    const auto member = json.find("is_request_in_eea_or_unknown");
    // An answer that does not say where the player is tells us nothing about the region.
    if (member == json.end()) return {EEARegionStatus::Unknown, {}};
    // The type is checked first because get<bool> throws on anything else; a 1 or a quoted "true"
    // ends here with a reason.
    if (!member->is_boolean())
        return {EEARegionStatus::Unknown, "\"is_request_in_eea_or_unknown\" is not true or false"};
    GoogleServiceResponse response;
    response.is_request_in_eea_or_unknown = member->get<bool>();
    return {response.IsFromEEA() ? EEARegionStatus::InEEA : EEARegionStatus::NotInEEA, {}};
}

// The caller takes the empty result as the sign of being offline and sends no request.
std::string FH_PrivacyConsent::LookupURL() {
    const auto& base = slapduel::StudioServer::BaseAddress();
    if (base.empty()) return {};
    return base + std::string(LookupPath);
}

void FH_PrivacyConsent::InitializePrivacy() {
    auto& prefs = engine::Preferences::Get();
    // This has to precede the lookup: StoredAnswer reads an absent key as 0, a refusal, and
    // InitializeConsent would then never show the dialog to a new player.
    if (!prefs.HasKey(PreferenceKey)) prefs.SetInt(PreferenceKey, NotAnswered);
    StartCoroutine(DetectRegionViaGoogleService());
}

engine::Coroutine FH_PrivacyConsent::DetectRegionViaGoogleService() {
    const std::string url = LookupURL();
    std::string error;
    if (url.empty()) {
        // As a refused request would, the answer comes on a later frame.
        co_await engine::NextFrame{};
        error = "the game is offline (no studio server)";
    } else {
        // The engine's time-outs bound the wait: a lookup that never answers counts as failed
        // rather than keeping ads off for the whole run.
        Lookup = engine::WebRequests::Current().Get(url);
        // The result below is a reference obtained from Lookup, so Lookup has to stay untouched
        // until the body and error have been read.
        co_await engine::WaitForRequest{Lookup};
        const auto& result = Lookup.Result();
        if (!result) error = result.Error.empty() ? std::string("no answer") : result.Error;
        else {
            const auto reading = ReadRegionAnswer(result.Body);
            Region = reading.Region;
            if (!reading.Error.empty()) error = reading.Error;
        }
    }
    // An answer that merely lacks the member carries no error text, so it takes the other branch
    // and is logged as a plain Unknown status.
    if (!error.empty()) {
        Region = EEARegionStatus::Unknown;
        SharedUtils::ShowMessage_FH(std::string(LookupError) + error);
    } else {
        SharedUtils::ShowMessage_FH("Region Status : " + std::string(ToString(Region)));
    }
    // The request is released only now, after its result was last used and before the dialog work
    // begins.
    Lookup = {};
    InitializeConsent();
}

void FH_PrivacyConsent::InitializeConsent() {
    const auto path = SharedUtils::GameOrientation() == Orientation::Portrait ? PortraitTemplate : LandscapeTemplate;
    // The dialog is built once and reused on later calls, so the orientation counts only at the
    // time it is built.
    if (!ConsentDialogue) {
        if (auto* dialog = engine::Resources::Instantiate(path, gameObject())) {
            ConsentDialogue = dialog;
            _consent = dialog->GetComponent<::Halcyra::Fairhaul::ConsentDialogue>();
        } else {
            SharedUtils::ShowError_FH("Consent dialog template " + std::string(path) + " is missing.");
        }
    }
    // Linking comes before the region check because the dialog reads Region through its owner. The
    // check that follows is called for its effect on the stored answer, not for its result.
    if (auto* consent = _consent.Get()) consent->SetConsentComponent(this);
    (void)isConsentRequired();
    // Without a dialog to ask with, mediation starts on the stored answer rather than never.
    if (StoredAnswer() == NotAnswered && ConsentDialogue) ShowConsent();
    else HideConsent();
}

// Outside the EEA this rewrites the preference: with Region Unknown and 2 stored, it writes 1, and
// InitializeConsent then finds an answer and skips the dialog. A stored 0 is kept because its key
// exists.
bool FH_PrivacyConsent::isConsentRequired() {
    if (Region == EEARegionStatus::InEEA) return true;
    // Outside the EEA no answer is needed; a refusal the player gave stays a refusal.
    if (StoredAnswer() == NotAnswered || !engine::Preferences::Get().HasKey(PreferenceKey))
        engine::Preferences::Get().SetInt(PreferenceKey, Consented);
    return false;
}

// Without a dialog this returns before touching the time scale; otherwise the game would be slowed
// with nothing on screen to end it. Syncing first discards toggle changes left from an earlier
// opening that was not accepted.
void FH_PrivacyConsent::ShowConsent() {
    auto* dialog = ConsentDialogue.Get();
    if (!dialog) return;
    if (auto* consent = _consent.Get()) consent->SyncWithStoredAnswer();
    dialog->SetActive(true);
    engine::Time::SetScale(DialogTimeScale);
}

// The time scale and the mediation start do not depend on a dialog being there. If an earlier SDK
// start failed, IsInitialized is still false and hiding the dialog tries again.
void FH_PrivacyConsent::HideConsent() {
    if (auto* dialog = ConsentDialogue.Get()) dialog->SetActive(false);
    engine::Time::SetScale(1.f);
    auto* controller = Fairhaul::Instance();
    if (controller && !controller->IsInitialized) controller->StartMediation();
}

// ---- The dialog ----

std::optional<std::string> ConsentDialogue::PrivacyPolicyURL(Brands brand) {
    return FHBuildConfig::Load().PrivacyPolicy(brand);
}

std::string ConsentDialogue::PrivacyTextFor(Brands brand) {
    return "I accept <color=#000080ff>" + std::string(ToString(brand)) + "'s</color> Privacy Policy.";
}

std::string ConsentDialogue::ConsentTextFor(Brands brand) {
    return "I consent to " + std::string(ToString(brand)) +
           "'s use of my data to optimize the services offered to me and to show me relevant ads.";
}

// The owner is set before the sync, since CheckConsentStatus needs its Region to decide about the
// Close button.
void ConsentDialogue::SetConsentComponent(FH_PrivacyConsent* privacy) {
    _Privacy = privacy;
    const Brands brand = FHSettings::Instance().Brand;
    if (auto* text = PrivacyText.Get()) text->SetText(PrivacyTextFor(brand));
    if (auto* text = ConsentText.Get()) text->SetText(ConsentTextFor(brand));
    SyncWithStoredAnswer();
}

// The toggles are set without notifying, so CheckConsentStatus is called by hand to bring the
// buttons in line. A stored 2 leaves both toggles off and Accept disabled; a stored 0 ticks only
// the privacy policy and enables Accept.
void ConsentDialogue::SyncWithStoredAnswer() {
    const int stored = StoredAnswer();
    if (auto* toggle = ConsentToggle.Get()) toggle->SetIsOnWithoutNotify(stored == FH_PrivacyConsent::Consented);
    const bool answered = stored == FH_PrivacyConsent::Consented || stored == FH_PrivacyConsent::Refused;
    if (auto* toggle = PrivacyToggle.Get()) toggle->SetIsOnWithoutNotify(answered);
    CheckConsentStatus();
}

// A missing privacy toggle counts as not ticked. Outside the EEA the Close button is left as it
// was.
void ConsentDialogue::CheckConsentStatus() {
    auto* privacy = PrivacyToggle.Get();
    const bool accepted = privacy && privacy->IsOn();
    if (auto* accept = AcceptButton.Get()) accept->Interactable = accepted;
    auto* owner = _Privacy.Get();
    if (owner && owner->Region == EEARegionStatus::InEEA)
        if (auto* close = CloseButton.Get()) close->Interactable = accepted;
}

// The answer is stored before HideConsent, because that call may start mediation, which reads the
// preference at once. A missing consent toggle is stored as a refusal.
void ConsentDialogue::AcceptConsentStatus() {
    auto* consent = ConsentToggle.Get();
    engine::Preferences::Get().SetInt(FH_PrivacyConsent::PreferenceKey, consent && consent->IsOn()
                                                                             ? FH_PrivacyConsent::Consented
                                                                             : FH_PrivacyConsent::Refused);
    if (auto* owner = _Privacy.Get()) owner->HideConsent();
}

// Nothing is written, so a 2 stays a 2: mediation treats it as no consent, and a later launch in
// the EEA asks again.
void ConsentDialogue::CloseConsentDialogue() {
    if (auto* owner = _Privacy.Get()) owner->HideConsent();
}

// A brand without a page opens nothing, and a failure to open the browser is ignored.
void ConsentDialogue::OpenPrivacyURL() {
    if (auto url = PrivacyPolicyURL(FHSettings::Instance().Brand)) (void)engine::Application::OpenURL(*url);
}

} // namespace Halcyra::Fairhaul
