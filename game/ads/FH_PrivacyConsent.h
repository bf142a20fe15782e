#pragma once
// Privacy consent before the ad-mediation SDK starts. FH_PrivacyConsent (attached to the
// mediation controller's object by Fairhaul::Initialize) asks the studio server's region
// lookup, GET <server>/getconfig/pubvendors, whether the player is in the European Economic
// Area, and shows the consent dialog when the player there has not answered yet. The answer
// lives in the preference "ConsentGiven": 2 not answered, 1 consent, 0 refused. Hiding the
// dialog (or needing none) starts mediation.
//
//   region \ stored   | absent or 2         | 1          | 0
//   ------------------+---------------------+------------+-----------
//   in the EEA        | dialog (1/0/2 after)| no dialog  | no dialog, stays 0
//   outside, unknown  | no dialog, 1        | no dialog  | no dialog, stays 0
//
// A refusal is never turned into consent by a region answer; an unreadable or failed lookup,
// or one made offline, means Unknown. ConsentDialogue sits on the dialog's root object: it
// fills in the brand's texts and answers the dialog's controls.
#include "engine/net/WebRequests.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "game/core/SharedEnums.h"

#include <optional>
#include <string>
#include <string_view>

namespace engine {
class Button;
class Text;
class Toggle;
} // namespace engine

namespace Halcyra::Fairhaul {

enum class EEARegionStatus { Unknown = 0, InEEA = 1, NotInEEA = 2 };
std::string_view ToString(EEARegionStatus value);

// The region lookup's answer.
struct GoogleServiceResponse {
    bool is_request_in_eea_or_unknown = false;
    bool IsFromEEA() const { return is_request_in_eea_or_unknown; }
};

// What a lookup's body says: the region, or why it could not be read.
struct RegionReading {
    EEARegionStatus Region = EEARegionStatus::Unknown;
    std::string Error; // set when the body is not a readable answer
};
// InEEA / NotInEEA from the answer's "is_request_in_eea_or_unknown"; Unknown when the answer
// is an object without it; Unknown with the reason when the body is not an object or the
// member is not a bool.
RegionReading ReadRegionAnswer(std::string_view body);

class ConsentDialogue;

class FH_PrivacyConsent : public engine::Component {
    SD_COMPONENT(FH_PrivacyConsent)
public:
    static constexpr std::string_view PreferenceKey = "ConsentGiven";
    static constexpr int NotAnswered = 2, Consented = 1, Refused = 0;
    static constexpr std::string_view LookupPath = "/getconfig/pubvendors";
    static constexpr std::string_view LandscapeTemplate = "Halcyra/Fairhaul/Privacy/Prefabs/Consent-Dialogue (Landscape)";
    static constexpr std::string_view PortraitTemplate = "Halcyra/Fairhaul/Privacy/Prefabs/Consent-Dialogue (Portrait)";
    // The game all but stops behind the dialog, without the divisions by zero a stopped clock
    // would bring.
    static constexpr float DialogTimeScale = 0.001f;

    engine::Handle<engine::GameObject> ConsentDialogue;
    engine::Handle<::Halcyra::Fairhaul::ConsentDialogue> _consent;
    EEARegionStatus Region = EEARegionStatus::Unknown;

    // Writes 2 when "ConsentGiven" is absent, then starts the region lookup.
    void InitializePrivacy();
    // The lookup; ends by calling InitializeConsent.
    engine::Coroutine DetectRegionViaGoogleService();
    // Builds the dialog for the screen's orientation and shows it when an answer is wanted.
    void InitializeConsent();
    // True in the EEA; elsewhere (and unknown) no dialog is wanted, and a stored "not answered
    // yet" becomes consent.
    bool isConsentRequired();
    // Shows the dialog (time scale 0.001); nothing before it has been built.
    void ShowConsent();
    // Hides the dialog (time scale 1) and starts mediation if it has not started.
    void HideConsent();

    // The lookup's address: the studio server's base address + LookupPath; "" when offline.
    static std::string LookupURL();

private:
    engine::WebRequest Lookup;
};

class ConsentDialogue : public engine::Component {
    SD_COMPONENT(ConsentDialogue)
public:
    engine::Handle<engine::Toggle> PrivacyToggle;
    engine::Handle<engine::Text> PrivacyText;
    engine::Handle<engine::Button> PrivacyButton;
    engine::Handle<engine::Toggle> ConsentToggle;
    engine::Handle<engine::Text> ConsentText;
    engine::Handle<engine::Button> AcceptButton;
    engine::Handle<engine::Button> CloseButton;
    engine::Handle<FH_PrivacyConsent> _Privacy;

    // Stores the owner, writes the brand's texts and sets the toggles from the stored answer.
    void SetConsentComponent(FH_PrivacyConsent* privacy);
    // The toggles as the stored answer has them: consent on only for a stored 1 (never
    // pre-ticked), the privacy policy ticked once the player has answered (0 or 1).
    void SyncWithStoredAnswer();
    // Accept is usable exactly while the privacy policy is ticked; in the EEA Close too.
    void CheckConsentStatus();
    // Stores 1 (consent on) or 0, then hides the dialog.
    void AcceptConsentStatus();
    // Hides the dialog; the stored answer stays.
    void CloseConsentDialogue();
    // Opens the brand's privacy-policy page in the system browser.
    void OpenPrivacyURL();

    // The privacy-policy page of a brand; none for a value outside the enumeration.
    static std::optional<std::string> PrivacyPolicyURL(Brands brand);
    static std::string PrivacyTextFor(Brands brand);
    static std::string ConsentTextFor(Brands brand);
};

} // namespace Halcyra::Fairhaul
