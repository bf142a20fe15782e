#pragma once
// The mediation kit's settings: the studio label and store the build is for, the mediation
// SDK's app key per store, the ad-network and analytics identifiers, and the network banner's
// size and dock. Authored in resources/Halcyra/Fairhaul/FHSettings.json (enumerations as their
// numbers), loaded once on first use; the project data fetch replaces the keys for this run
// with the server's (OverrideMediationKeys). Nothing is ever written back.
#include "game/config/MediationData.h"
#include "game/core/SharedEnums.h"
#include "platform/mediation/AdMediation.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Halcyra::Fairhaul {

class FHSettings {
public:
    struct AdMobIDs {
        std::string AppID;
        AdMobIDs() = default;
        explicit AdMobIDs(std::string appID) : AppID(std::move(appID)) {}
        template <class V> void Reflect(V& v) { v("AppID", AppID); }
    };
    struct GameAnalyticsIDs {
        std::string GameKey;
        std::string SecretKey;
        GameAnalyticsIDs() = default;
        GameAnalyticsIDs(std::string gameKey, std::string secretKey)
            : GameKey(std::move(gameKey)), SecretKey(std::move(secretKey)) {}
        template <class V> void Reflect(V& v) {
            v("GameKey", GameKey);
            v("SecretKey", SecretKey);
        }
    };
    // The identifier bundle of one store as the editor tooling delivers it; the game reads none.
    struct AdIds {
        std::string identifier;
        std::string platform;
        std::string admobAppId;
        std::string facebookAppId;
        std::string mediationAppKey;
        std::string gaGameKey;
        std::string gaSecretKey;
        template <class V> void Reflect(V& v) {
            v("identifier", identifier);
            v("platform", platform);
            v("admobAppId", admobAppId);
            v("facebookAppId", facebookAppId);
            v("mediationAppKey", mediationAppKey);
            v("gaGameKey", gaGameKey);
            v("gaSecretKey", gaSecretKey);
        }
    };

    static constexpr std::string_view FHSettingsAssetName = "FHSettings";
    static constexpr std::string_view FHSettingsPath = "Resources/Halcyra/Fairhaul";
    static constexpr std::string_view FHSettingsAssetExtension = ".asset";
    // Where the game finds the settings at run time (a JSON data asset under resources/).
    static constexpr std::string_view ResourcePath = "Halcyra/Fairhaul/FHSettings";

    // Banner docks as stored: 1 is the top of the screen, 2 (and anything else) the bottom.
    static constexpr int BannerTop = 1;
    static constexpr int BannerBottom = 2;

    bool EnablePlugin = false; // editor switch; the game does not read it
    std::optional<std::string> UserSignature; // none: not entered; valid when 35 to 55 characters
    std::string BundleIdentifier;             // editor field
    Brands Brand = Brands::Emberlynx;
    Platforms Platform = Platforms::Google;
    std::string MEDKEY_Google; // also the key of Amazon and UDP builds
    std::string MEDKEY_Amazon; // replaced from the server, never handed to the SDK
    std::string MEDKEY_Apple;
    AdMobIDs AdmobIDs_Google;
    AdMobIDs AdmobIDs_Amazon;
    AdMobIDs AdmobIDs_Apple;
    std::string Facebook_AppID;
    GameAnalyticsIDs GameAnalyticsIDs_Google;
    GameAnalyticsIDs GameAnalyticsIDs_Amazon;
    GameAnalyticsIDs GameAnalyticsIDs_Apple;
    AdIds Google_IDs;
    AdIds Amazon_IDs;
    AdIds Apple_IDs;
    std::string error; // the last brand-check message of CanGetIDs
    BannerSizes BannerSize = BannerSizes::SMART;
    int BannerPosition = BannerBottom;
    bool Logs = false;       // editor switch; the game's log follows the project settings
    bool Validation = false; // ask the SDK to check its integration at start-up

    template <class V> void Reflect(V& v) {
        v("EnablePlugin", EnablePlugin);
        v("UserSignature", UserSignature);
        v("BundleIdentifier", BundleIdentifier);
        v("Brand", Brand);
        v("Platform", Platform);
        v("MEDKEY_Google", MEDKEY_Google);
        v("MEDKEY_Amazon", MEDKEY_Amazon);
        v("MEDKEY_Apple", MEDKEY_Apple);
        v("AdmobIDs_Google", AdmobIDs_Google);
        v("AdmobIDs_Amazon", AdmobIDs_Amazon);
        v("AdmobIDs_Apple", AdmobIDs_Apple);
        v("Facebook_AppID", Facebook_AppID);
        v("GameAnalyticsIDs_Google", GameAnalyticsIDs_Google);
        v("GameAnalyticsIDs_Amazon", GameAnalyticsIDs_Amazon);
        v("GameAnalyticsIDs_Apple", GameAnalyticsIDs_Apple);
        v("Google_IDs", Google_IDs);
        v("Amazon_IDs", Amazon_IDs);
        v("Apple_IDs", Apple_IDs);
        v("error", error);
        v("BannerSize", BannerSize);
        v("BannerPosition", BannerPosition);
        v("Logs", Logs);
        v("Validation", Validation);
    }

    // The run's settings: loaded from the resource on first use; defaults when it is missing,
    // or unreadable (one engine log line). Every call returns the same object.
    static FHSettings& Instance();
    // Replaces the cached settings (tests); null drops them so the next use loads again.
    static void SetInstance(std::unique_ptr<FHSettings> settings);
    // Reads the resource: defaults when missing; when unreadable, defaults and why in `error`.
    static std::unique_ptr<FHSettings> Load(std::string* error = nullptr);

    static Brands GetBrand();
    static void SetBrand(Brands brand);
    static Platforms GetPlatform();
    static void SetPlatform(Platforms platform);
    static const std::string& GetMediationKey_Google();
    static const std::string& GetMediationKey_Apple();
    // Google and Amazon builds: the Google AdMob id; Apple: Apple's; anything else: "".
    static std::string GetAdmobAppID();
    static const std::string& GetFacebookKey();
    static bool GetValidation();
    // The stored size as the SDK's; a value outside the enumeration is the smart banner.
    static platform::AdBannerSize GetBannerSize();
    // The stored dock as the SDK's: 1 is the top, any other value the bottom.
    static platform::AdBannerPosition GetBannerPosition();

    // Takes the server's keys for this run, entry by entry in order: "Google", "Amazon" and
    // "Apple" (exact letter case) replace that store's key, a later entry the earlier one; any
    // other platform name is skipped. An empty key never replaces a non-empty one: it is
    // warned about and the authored key stays.
    static void OverrideMediationKeys(const std::vector<Shared::MediationData>& data);

    // Editor checks: true when the value passes, else false and the reason.
    bool ValidateSignature(std::string& errorMessage) const;
    bool ValidateBrand(std::string& errorMessage) const;
    bool ValidateBrand(std::string_view applicationIdentifier, std::string& errorMessage) const;
    // A signature of valid length and a brand the application identifier carries (its
    // message goes to `error`).
    bool CanGetIDs();
    bool CanSyncMediationKey() const;

    // The editor tooling's operations; they do nothing in the game.
    void TogglePluginState() {}
    void GetMediationKeys() {}
    void UploadMediationKeys() {}
    void ResetFH() {}
    void FetchMediationKeys() {}
    void SyncMediationKeys() {}

private:
    static std::unique_ptr<FHSettings>& Cached();
};

} // namespace Halcyra::Fairhaul
