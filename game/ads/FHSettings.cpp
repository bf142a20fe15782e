/*
 * Holds one settings record for the process and answers questions about it. The static getters,
 * the setters and OverrideMediationKeys go through Instance(), which hands the slot from Cached()
 * and the loader to a shared helper. Changes are made to the record in memory; nothing here writes
 * them back to the asset. The validation methods check the fields of the object they are called
 * on.
 */
#include "game/ads/FHSettings.h"

#include "engine/core/Log.h"
#include "engine/json/JsonRecord.h"
#include "engine/scene/Resources.h"
#include "game/app/GameDescription.h"
#include "game/config/SettingsAsset.h"
#include "game/config/SharedUtils.h"

#include <algorithm>
#include <cctype>

namespace Halcyra::Fairhaul {
namespace {

// Skips UTF-8 continuation bytes, whose top two bits are 10. "é" is C3 A9: C3 masks to C0 and
// counts, A9 masks to 80 and does not, giving 1.
std::size_t CharacterCount(std::string_view text) {
    // Code points, so a signature is measured as it reads.
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool SignatureLengthValid(const std::string& signature) {
    const auto n = CharacterCount(signature);
    // Both ends are included: 35 and 55 pass, 34 and 56 fail.
    return n >= 35 && n <= 55;
}

} // namespace

std::unique_ptr<FHSettings>& FHSettings::Cached() {
    static std::unique_ptr<FHSettings> cached;
    return cached;
}

std::unique_ptr<FHSettings> FHSettings::Load(std::string* error) {
    return slapduel::LoadSettingsAsset<FHSettings>(ResourcePath, error);
}

FHSettings& FHSettings::Instance() { return slapduel::CachedSettings(Cached(), "FHSettings", &FHSettings::Load); }

// Replacing the record destroys the one held before, so references into it, such as a key returned
// by a getter, must not be kept across this call.
void FHSettings::SetInstance(std::unique_ptr<FHSettings> settings) { Cached() = std::move(settings); }

Brands FHSettings::GetBrand() { return Instance().Brand; }
void FHSettings::SetBrand(Brands brand) { Instance().Brand = brand; }
Platforms FHSettings::GetPlatform() { return Instance().Platform; }
void FHSettings::SetPlatform(Platforms platform) { Instance().Platform = platform; }
const std::string& FHSettings::GetMediationKey_Google() { return Instance().MEDKEY_Google; }
const std::string& FHSettings::GetMediationKey_Apple() { return Instance().MEDKEY_Apple; }
const std::string& FHSettings::GetFacebookKey() { return Instance().Facebook_AppID; }
bool FHSettings::GetValidation() { return Instance().Validation; }

std::string FHSettings::GetAdmobAppID() {
    const auto& s = Instance();
    switch (s.Platform) {
    // Amazon shares Google's AdMob ID; a platform with no case gets an empty string.
    case Platforms::Google:
    case Platforms::Amazon:
        return s.AdmobIDs_Google.AppID;
    case Platforms::Apple:
        return s.AdmobIDs_Apple.AppID;
    default:
        return {};
    }
}

platform::AdBannerSize FHSettings::GetBannerSize() {
    switch (Instance().BannerSize) {
    case BannerSizes::LARGE:
        return platform::AdBannerSize::LARGE;
    case BannerSizes::RECTANGLE:
        return platform::AdBannerSize::RECTANGLE;
    case BannerSizes::BANNER:
        return platform::AdBannerSize::BANNER;
    default:
        return platform::AdBannerSize::SMART;
    }
}

platform::AdBannerPosition FHSettings::GetBannerPosition() {
    return Instance().BannerPosition == BannerTop ? platform::AdBannerPosition::Top : platform::AdBannerPosition::Bottom;
}

// Platform names must match ToString exactly, and other rows are skipped. With several rows for
// one platform the last non-empty key wins.
void FHSettings::OverrideMediationKeys(const std::vector<Shared::MediationData>& data) {
    auto& s = Instance();
    for (const auto& entry : data) {
        std::string* key = nullptr;
        if (entry.Platform == ToString(Platforms::Google)) key = &s.MEDKEY_Google;
        else if (entry.Platform == ToString(Platforms::Amazon)) key = &s.MEDKEY_Amazon;
        else if (entry.Platform == ToString(Platforms::Apple)) key = &s.MEDKEY_Apple;
        if (!key) continue;
        // A server row without a key would leave the build with no ads at all for the run.
        if (entry.MediationKey.empty() && !key->empty()) {
            Shared::SharedUtils::ShowWarning_FH("The server's mediation key for " + entry.Platform +
                                                " is empty; keeping the authored key.");
            continue;
        }
        *key = entry.MediationKey;
    }
}

bool FHSettings::ValidateSignature(std::string& errorMessage) const {
    errorMessage.clear();
    if (!UserSignature) {
        errorMessage = "Please provide your user signature !";
        return false;
    }
    // A signature that is present but empty counts 0 characters and fails here, with this message
    // instead of the one above.
    if (!SignatureLengthValid(*UserSignature)) {
        errorMessage = "Please provide a valid user signature !";
        return false;
    }
    return true;
}

bool FHSettings::ValidateBrand(std::string& errorMessage) const {
    return ValidateBrand(slapduel::GameDescription().Identifier, errorMessage);
}

bool FHSettings::ValidateBrand(std::string_view applicationIdentifier, std::string& errorMessage) const {
    errorMessage.clear();
    const std::string_view name = ToString(Brand);
    // An empty name would be found in any identifier and pass the check, so it fails first,
    // leaving the message empty.
    if (name.empty()) return false;
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Only the brand name is lowered: "Quillstone" matches "com.quillstone.game" but not
    // "com.Quillstone.game".
    if (!applicationIdentifier.empty() && applicationIdentifier.find(lower) != std::string_view::npos) return true;
    errorMessage = "Please choose corret Brand for this project !";
    return false;
}

// The brand check alone writes the error member; a signature failure returns before reaching it.
bool FHSettings::CanGetIDs() {
    if (!UserSignature || UserSignature->empty() || !SignatureLengthValid(*UserSignature)) return false;
    return ValidateBrand(error);
}

// One key for any of the three platforms is enough, whichever Platform is selected.
bool FHSettings::CanSyncMediationKey() const {
    return !MEDKEY_Google.empty() || !MEDKEY_Amazon.empty() || !MEDKEY_Apple.empty();
}

} // namespace Halcyra::Fairhaul
