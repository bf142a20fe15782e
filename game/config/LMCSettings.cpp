/*
 * Keeps one cached settings object for the running game, reads it through static getters, and
 * checks authored values for the settings editor. The first access loads the object; server
 * answers then overwrite parts of it in place through the override methods. Other code sees part
 * of the data through static fields of SharedUtils, which are copies, so an override reaches them
 * once OverrideSharedData runs afterwards. The validators work on the values passed in and on
 * Brand, clear their message first and leave the settings unchanged.
 */
#include "game/config/LMCSettings.h"

#include "engine/core/Log.h"
#include "engine/json/JsonRecord.h"
#include "engine/scene/Resources.h"
#include "game/app/GameDescription.h"
#include "game/config/SettingsAsset.h"
#include "game/config/SharedUtils.h"

#include <algorithm>

namespace Halcyra::Loomcraft {
namespace {

// Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx). For "é", stored as C3
// A9, C3 masks to C0 and is counted while A9 masks to 80 and is skipped, giving 1.
std::size_t CharacterCount(std::string_view text) {
    // Code points, so a signature with non-ASCII letters is measured as it reads.
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// True when the name contains "Blank" anywhere, matched with case: "Blank_1" matches, "blank" does
// not. An empty optional gives false, so callers that must reject a missing name test for that
// themselves.
bool NameHasBlank(const std::optional<std::string>& name) {
    return name && name->find("Blank") != std::string::npos;
}

} // namespace

// The slot is a function-local static, so it is built on first call and does not depend on
// initialisation order between source files. It is returned by reference because Instance and
// SetInstance both work on the slot itself.
std::unique_ptr<LMCSettings>& LMCSettings::Cached() {
    static std::unique_ptr<LMCSettings> cached;
    return cached;
}

std::unique_ptr<LMCSettings> LMCSettings::Load(std::string* error) {
    return slapduel::LoadSettingsAsset<LMCSettings>(ResourcePath, error);
}

LMCSettings& LMCSettings::Instance() { return slapduel::CachedSettings(Cached(), "LMCSettings", &LMCSettings::Load); }

// Assigning the slot destroys the previous settings object. References obtained earlier from
// Instance, GetSignature or the social link getters dangle after this call.
void LMCSettings::SetInstance(std::unique_ptr<LMCSettings> settings) {
    Cached() = std::move(settings);
}

const std::optional<std::string>& LMCSettings::GetSignature() {
    return Instance().UserSignature;
}
int LMCSettings::GetProjectID() {
    return Instance().ProjectID;
}
Platforms LMCSettings::GetPlatform() {
    return Instance().Platform;
}
Brands LMCSettings::GetBrand() {
    return Instance().Brand;
}
bool LMCSettings::IsAdvertisementsEnabled() {
    return Instance().EnableAdvertisements;
}
bool LMCSettings::IsCrossPromoEnabled() {
    return Instance().EnableCrossPromo;
}
bool LMCSettings::EnableFadeTransition() {
    return Instance().FadeTransition;
}
float LMCSettings::GetDefaultTimeScale() {
    return Instance().DefaultTimeScale;
}
float LMCSettings::GetPauseTimeScale() {
    return Instance().PauseTimeScale;
}
int LMCSettings::GetPlayableLevels() {
    return Instance().PlayableLevels;
}
bool LMCSettings::GetLockLevels() {
    return Instance().LockLevels;
}
int LMCSettings::GetTotalPlayers() {
    return Instance().TotalPlayers;
}
bool LMCSettings::GetLockPlayers() {
    return Instance().LockPlayers;
}

// Returns a copy of the link. A link absent from the authored data still holds the text "Not
// Fetched", so a value being present does not prove it is a usable address.
std::optional<std::string> LMCSettings::GetMoreGamesURL() {
    const auto& s = Instance();
    switch (s.Platform) {
    case Platforms::Google:
        return s.MoreGames_Google;
    case Platforms::Apple:
        return s.MoreGames_Apple;
    case Platforms::Amazon:
        return s.MoreGames_Amazon;
    default:
        return std::nullopt;
    }
}

std::optional<std::string> LMCSettings::GetRateUsURL() {
    const auto& s = Instance();
    switch (s.Platform) {
    case Platforms::Google:
        return s.RateUs_Google;
    case Platforms::Apple:
        return s.RateUs_Apple;
    case Platforms::Amazon:
        return s.RateUs_Amazon;
    case Platforms::UDP:
        return std::string("UPD RateUs");
    default:
        return std::nullopt;
    }
}

const std::string& LMCSettings::GetFacebookURL() {
    return Instance().SocialMedia_Facebook;
}
const std::string& LMCSettings::GetInstagramURL() {
    return Instance().SocialMedia_Instagram;
}
const std::string& LMCSettings::GetYoutubeURL() {
    return Instance().SocialMedia_Youtube;
}

// Scans in table order and returns a copy, so a result already held keeps its old values after
// OverridePlacements swaps the table.
std::optional<AdPlacements> LMCSettings::GetPlacementByName(PlacementNames placementName) {
    for (const auto& p : Instance().AdPlacement)
        if (p.PlacementName == placementName) return p;
    return std::nullopt;
}

// Edits the cached object in place, so references to it stay valid. The log and test-ad switches
// in SharedUtils keep their old values until OverrideSharedData is called.
void LMCSettings::OverrideProjectSettings(bool enableTestAds, bool enableAdvertismenets,
                                          bool enableCrosspromo, bool enableLogs,
                                          Shared::CampaignType campaignType,
                                          Shared::CampaignType campaignOverride) {
    auto& s = Instance();
    s.EnableTestAds = enableTestAds;
    s.EnableAdvertisements = enableAdvertismenets;
    s.EnableCrossPromo = enableCrosspromo;
    s.EnableLogs = enableLogs;
    s.CampaignType = campaignType;
    s.ReceiveUniversalAds = campaignOverride;
}

// Replaces the whole table instead of merging: a placement missing from the new rows is no longer
// found by GetPlacementByName.
void LMCSettings::OverridePlacements(std::vector<AdPlacements> placements) {
    Instance().AdPlacement = std::move(placements);
}

void LMCSettings::OverrideSharedData() {
    using Shared::SharedUtils;
    const auto& s = Instance();
    SharedUtils::ProjectID = s.ProjectID;
    SharedUtils::Signature = s.UserSignature.value_or("");
    SharedUtils::EnableLogs = s.EnableLogs;
    SharedUtils::TestAds = s.EnableTestAds;
    SharedUtils::Brand = s.Brand;
    // Only the published copy turns UDP into Google. The settings keep UDP, which GetRateUsURL and
    // GetMoreGamesURL still tell apart.
    SharedUtils::Platform = s.Platform == Platforms::UDP ? Platforms::Google : s.Platform;
    SharedUtils::Category = s.Category;
}

void LMCSettings::SetTotalPlayers(int PlayersCount) {
    Instance().TotalPlayers = PlayersCount;
}

bool LMCSettings::ValidateSignature(const std::optional<std::string>& signature,
                                    std::string& errorMessage) const {
    errorMessage.clear();
    if (!signature || signature->empty()) {
        errorMessage = "Please provide your user signature !";
        return false;
    }
    const std::size_t length = CharacterCount(*signature);
    // Both limits are inclusive: 35 and 55 characters pass, 34 and 56 fail.
    if (length < 35 || length > 55) {
        errorMessage = "Please provide a valid user signature !";
        return false;
    }
    return true;
}

bool LMCSettings::ValidateBundleIdentifier(Brands, std::string& errorMessage) const {
    errorMessage.clear();
    if (IsBundleIDValid()) return true;
    errorMessage =
        "Please enter a valid bundle identifier in the player settings: it must contain the brand name \"" +
        [&] {
            // Lower-cased the same way as in IsBundleIDValid, so the message shows the exact text
            // that was searched for.
            std::string name(ToString(Brand));
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            return name;
        }() +
        "\" !";
    return false;
}

bool LMCSettings::IsBundleIDValid() const {
    return IsBundleIDValid(slapduel::GameDescription().Identifier);
}

bool LMCSettings::IsBundleIDValid(std::string_view applicationIdentifier) const {
    const std::string_view name = ToString(Brand);
    // An empty search text is found at position 0 of any string, so without this test a brand with
    // no name would accept every identifier.
    if (name.empty() || applicationIdentifier.empty()) return false;
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Only the brand name is lower-cased; the identifier is searched as given. For a brand named
    // "Acme", "com.acme.game" passes and "com.Acme.game" fails.
    return applicationIdentifier.find(lower) != std::string_view::npos;
}

bool LMCSettings::ValidateAppleID(const std::optional<std::string>& ID, std::string& msg) const {
    msg.clear();
    // A missing ID passes here; only one that is present but empty is refused.
    if (ID && ID->empty()) {
        msg =
            "Please enter the Apple ID as the iOS store identifier in the application settings of the native "
            "services plugin !";
        return false;
    }
    return true;
}

bool LMCSettings::VerifyIcon(const std::optional<std::string>& icon, std::string& msg) const {
    msg.clear();
    if (!icon) {
        msg = "Please copy this game's Icon in Assets/_Meta/Icon";
        return false;
    }
    // The missing icon has to be handled before this, because ValidateIcon accepts an empty
    // optional.
    if (!ValidateIcon(icon)) {
        msg = "Please delete Blank file and copy this game's Icon in Assets/_Meta/Icon";
        return false;
    }
    return true;
}

bool LMCSettings::ValidateIcon(const std::optional<std::string>& icon) const {
    return !NameHasBlank(icon);
}

bool LMCSettings::VerifyStatements(const std::optional<std::string>& statement, std::string& msg) const {
    msg.clear();
    if (statement && statement->empty()) {
        msg = "Promo text statement cannot be empty !";
        return false;
    }
    return true;
}

bool LMCSettings::VerifyInterstitialAds(const std::vector<std::optional<std::string>>& Interstitial,
                                        std::string& msg) const {
    msg.clear();
    if (Interstitial.empty()) {
        msg = "Please copy this game's Interstitial Ads in Assets/_Meta/Interstitial";
        return false;
    }
    if (!ValidateInterstitial(Interstitial)) {
        msg = "Please delete Blank files and copy this game's Interstitial Ads in Assets/_Meta/Interstitial";
        return false;
    }
    return true;
}

// Empty slots pass, since NameHasBlank is false for them; one name containing "Blank" fails the
// whole list.
bool LMCSettings::ValidateInterstitial(const std::vector<std::optional<std::string>>& Interstitials) const {
    return std::none_of(Interstitials.begin(), Interstitials.end(), NameHasBlank);
}

bool LMCSettings::VerifyVideoAds(const std::vector<std::optional<std::string>>& Video,
                                 std::string& msg) const {
    msg.clear();
    if (Video.empty()) {
        msg = "Please copy this game's Video in Assets/_Meta/Video";
        return false;
    }
    if (!ValidateVideo(Video)) {
        msg = "Please delete Blank files and copy this game's Video in Assets/_Meta/Video";
        return false;
    }
    return true;
}

// Unlike the interstitial check, this one refuses empty slots and does not look at the names. An
// empty list would pass, which is why VerifyVideoAds tests for that first.
bool LMCSettings::ValidateVideo(const std::vector<std::optional<std::string>>& Videos) const {
    return std::all_of(Videos.begin(), Videos.end(), [](const auto& clip) { return clip.has_value(); });
}

// No list and an empty list both pass. A zero does not end the check, so a repeated value found
// later replaces its message: {0, 5} reports the 0, {0, 5, 5} reports the 5, and {7, 3, 3, 7}
// reports the 7.
bool LMCSettings::VerifyCrossPromos(const std::optional<std::vector<int>>& ProjectIDs,
                                    std::string& errorMessage) const {
    errorMessage.clear();
    if (!ProjectIDs) return true;
    const auto& ids = *ProjectIDs;
    bool ok = true;
    if (std::find(ids.begin(), ids.end(), 0) != ids.end()) {
        errorMessage = "CrossPromo ID: 0 is forbidden !";
        ok = false;
    }
    // Groups in order of first appearance: the first value seen twice names the message.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (std::find(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(i), ids[i]) !=
            ids.begin() + static_cast<std::ptrdiff_t>(i))
            continue; // not the first appearance
        if (std::count(ids.begin(), ids.end(), ids[i]) > 1) {
            errorMessage = "CrossPromo ID: \"" + std::to_string(ids[i]) + "\" is defined multiple times !";
            return false;
        }
    }
    return ok;
}

void LMCSettings::SetRateUsURLs() {
    SetRateUsURLs(slapduel::GameDescription().Identifier);
}

// Overwrites the three stored links, so GetRateUsURL returns the new ones from then on. UDP has no
// stored link and is unaffected.
void LMCSettings::SetRateUsURLs(std::string_view applicationIdentifier) {
    const std::string id(applicationIdentifier);
    RateUs_Google = "https://play.google.com/store/apps/details?id=" + id;
    RateUs_Amazon = "https://www.amazon.com/gp/mas/dl/android?p=" + id;
    // Apple's link uses the store ID instead of the application identifier. AppleID must be set
    // before this call: when it is missing the link ends in a bare "id", and a later change does
    // not update it.
    RateUs_Apple = "https://apps.apple.com/us/app/id" + AppleID.value_or("");
}

} // namespace Halcyra::Loomcraft
