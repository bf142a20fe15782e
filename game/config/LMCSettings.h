#pragma once
// The project settings of the game: which project on the studio's server this is, the
// store it is built for, its brand, the ad and house-ad switches, the placement table,
// store and social links, and a few game-frame tunings. Authored in
// resources/Halcyra/Loomcraft/LMCSettings.json (enumerations as their numbers), loaded
// once on first use and shared by every kit; run-time overrides change this run only.
//
// "None" values of the authored record (a signature, an icon, ...) are empty optionals.
#include "game/config/AdPlacements.h"
#include "game/core/SharedEnums.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Halcyra::Loomcraft {

class LMCSettings {
public:
    static constexpr std::string_view LMCSettingsAssetName = "LMCSettings";
    static constexpr std::string_view LMCSettingsPath = "Resources/Halcyra/Loomcraft";
    static constexpr std::string_view LMCSettingsAssetExtension = ".asset";
    // Where the game finds the settings at run time (a JSON data asset under resources/).
    static constexpr std::string_view ResourcePath = "Halcyra/Loomcraft/LMCSettings";
    static constexpr std::string_view NotFetched = "Not Fetched";

    std::optional<std::string> UserSignature; // valid when 35 to 55 characters long
    int ProjectID = 0;                        // -1: not assigned on the server
    std::optional<std::string> ProjectName;
    std::optional<std::string> CompanyName;
    std::optional<std::string> BundleIdentifier;
    std::optional<std::string> AppleID;
    std::optional<std::string> ProjectVersion;
    Brands Brand = Brands::Emberlynx;
    ProjectCategory Category = ProjectCategory::Action;
    Platforms Platform = Platforms::Google;
    std::optional<std::string> Icon; // image resource name
    bool EnableAdvertisements = false;
    bool EnableTestAds = false;
    bool EnableCrossPromo = false;
    Shared::CampaignType CampaignType = Shared::CampaignType::UniversalCampaign;
    Shared::CampaignType ReceiveUniversalAds = Shared::CampaignType::UniversalCampaign;
    bool EnableLogs = false;
    std::string RateUs_Google{NotFetched};
    std::string RateUs_Amazon{NotFetched};
    std::string RateUs_Apple{NotFetched};
    std::string MoreGames_Google{NotFetched};
    std::string MoreGames_Amazon{NotFetched};
    std::string MoreGames_Apple{NotFetched};
    std::string SocialMedia_Facebook{NotFetched};
    std::string SocialMedia_Instagram{NotFetched};
    std::string SocialMedia_Youtube{NotFetched};
    std::optional<std::string> PromoText_1;
    std::optional<std::string> PromoText_2;
    std::optional<std::string> PromoText_3;
    std::vector<std::optional<std::string>> InterstitialAds; // image resource names; empty slots allowed
    std::vector<std::optional<std::string>> VideoAds;        // video clip names; empty slots allowed
    bool FadeTransition = true;
    float DefaultTimeScale = 1.f;
    float PauseTimeScale = 0.01f;
    bool LockLevels = true;
    int PlayableLevels = 10;
    bool LockPlayers = true;
    int TotalPlayers = 3;
    std::vector<AdPlacements> AdPlacement;
    std::optional<std::vector<int>> ProjectIDs; // games this game promotes

    template <class V> void Reflect(V& v) {
        v("UserSignature", UserSignature);
        v("ProjectID", ProjectID);
        v("ProjectName", ProjectName);
        v("CompanyName", CompanyName);
        v("BundleIdentifier", BundleIdentifier);
        v("AppleID", AppleID);
        v("ProjectVersion", ProjectVersion);
        v("Brand", Brand);
        v("Category", Category);
        v("Platform", Platform);
        v("Icon", Icon);
        v("EnableAdvertisements", EnableAdvertisements);
        v("EnableTestAds", EnableTestAds);
        v("EnableCrossPromo", EnableCrossPromo);
        v("CampaignType", CampaignType);
        v("ReceiveUniversalAds", ReceiveUniversalAds);
        v("EnableLogs", EnableLogs);
        v("RateUs_Google", RateUs_Google);
        v("RateUs_Amazon", RateUs_Amazon);
        v("RateUs_Apple", RateUs_Apple);
        v("MoreGames_Google", MoreGames_Google);
        v("MoreGames_Amazon", MoreGames_Amazon);
        v("MoreGames_Apple", MoreGames_Apple);
        v("SocialMedia_Facebook", SocialMedia_Facebook);
        v("SocialMedia_Instagram", SocialMedia_Instagram);
        v("SocialMedia_Youtube", SocialMedia_Youtube);
        v("PromoText_1", PromoText_1);
        v("PromoText_2", PromoText_2);
        v("PromoText_3", PromoText_3);
        v("InterstitialAds", InterstitialAds);
        v("VideoAds", VideoAds);
        v("FadeTransition", FadeTransition);
        v("DefaultTimeScale", DefaultTimeScale);
        v("PauseTimeScale", PauseTimeScale);
        v("LockLevels", LockLevels);
        v("PlayableLevels", PlayableLevels);
        v("LockPlayers", LockPlayers);
        v("TotalPlayers", TotalPlayers);
        v("AdPlacement", AdPlacement);
        v("ProjectIDs", ProjectIDs);
    }

    // The run's settings: loaded from the resource on first use; defaults when the resource
    // is missing, or unreadable (one log line). Every call returns the same object.
    static LMCSettings& Instance();
    // Replaces the cached settings (tests); null drops them so the next use loads again.
    static void SetInstance(std::unique_ptr<LMCSettings> settings);
    // Reads the settings resource: defaults when missing; when unreadable, defaults and the
    // reason in `error`.
    static std::unique_ptr<LMCSettings> Load(std::string* error = nullptr);

    static const std::optional<std::string>& GetSignature();
    static int GetProjectID();
    static Platforms GetPlatform();
    static Brands GetBrand();
    static bool IsAdvertisementsEnabled();
    static bool IsCrossPromoEnabled();
    static bool EnableFadeTransition();
    static float GetDefaultTimeScale();
    static float GetPauseTimeScale();
    static int GetPlayableLevels();
    static bool GetLockLevels();
    static int GetTotalPlayers();
    static bool GetLockPlayers();
    // The other-games link of the current platform; none for UDP and unknown platforms.
    static std::optional<std::string> GetMoreGamesURL();
    // The review link of the current platform; "UPD RateUs" for UDP; none for unknown ones.
    static std::optional<std::string> GetRateUsURL();
    static const std::string& GetFacebookURL();
    static const std::string& GetInstagramURL();
    static const std::string& GetYoutubeURL();
    // The first placement of that name, whatever its Use flag; none when there is none.
    // Callers log "Placement not defined for <name> in LMCSettings !" (ShowWarning_LMC).
    static std::optional<AdPlacements> GetPlacementByName(PlacementNames placementName);

    static void OverrideProjectSettings(bool enableTestAds, bool enableAdvertismenets, bool enableCrosspromo,
                                        bool enableLogs, Shared::CampaignType campaignType,
                                        Shared::CampaignType campaignOverride);
    static void OverridePlacements(std::vector<AdPlacements> placements);
    // Publishes the identity to SharedUtils: ProjectID, Signature, EnableLogs, TestAds, Brand,
    // Platform (UDP as Google), Category.
    static void OverrideSharedData();
    static void SetTotalPlayers(int PlayersCount);

    // Self-checks of the settings editor: true when the value passes, else false and the
    // reason in the out message ("" when it passes).
    bool ValidateSignature(const std::optional<std::string>& signature, std::string& errorMessage) const;
    bool ValidateBundleIdentifier(Brands brand, std::string& errorMessage) const; // checks Brand, not `brand`
    // Brand is a known label and the running application's identifier contains its name in
    // lower case. The overload takes the identifier to check.
    bool IsBundleIDValid() const;
    bool IsBundleIDValid(std::string_view applicationIdentifier) const;
    bool ValidateAppleID(const std::optional<std::string>& ID, std::string& msg) const;
    bool VerifyIcon(const std::optional<std::string>& icon, std::string& msg) const;
    bool ValidateIcon(const std::optional<std::string>& icon) const;
    bool VerifyStatements(const std::optional<std::string>& statement, std::string& msg) const;
    bool VerifyInterstitialAds(const std::vector<std::optional<std::string>>& Interstitial,
                               std::string& msg) const;
    bool ValidateInterstitial(const std::vector<std::optional<std::string>>& Interstitials) const;
    bool VerifyVideoAds(const std::vector<std::optional<std::string>>& Video, std::string& msg) const;
    bool ValidateVideo(const std::vector<std::optional<std::string>>& Videos) const;
    bool VerifyCrossPromos(const std::optional<std::vector<int>>& ProjectIDs,
                           std::string& errorMessage) const;
    // Builds the three review links from the application identifier and AppleID.
    void SetRateUsURLs();
    void SetRateUsURLs(std::string_view applicationIdentifier);
    // The editor fills Icon, InterstitialAds and VideoAds; at run time these do nothing.
    void GetIcon() {}
    void GetInterstitialAds() {}
    void GetVideoAds() {}

private:
    static std::unique_ptr<LMCSettings>& Cached();
};

} // namespace Halcyra::Loomcraft
