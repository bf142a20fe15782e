#pragma once
// The house-ad engine: promotes the studio's other games inside this one.
//
// At start-up (TamselAdsInit, called when the mediation controller attaches a fresh engine
// each launch) it asks the studio's server which projects to promote and with which promo
// sentences, asks for those projects' ad files, keeps the projects that have both an icon
// and a full-screen image, removes cached folders of projects no longer promoted and
// downloads the missing files into the data directory, one after another. FetchCompleted
// then gates every show. The catalogue is fetched anew each launch; files stay cached.
//
// Everything the server says is checked before it touches the disk: a file's path must be
// "<its project>/<plain file name>", a download is kept only when it is a whole answer of the
// kind its name says (written as "<file>.part", then renamed), and the only folders ever
// deleted are number-named project folders directly in the data directory.
//
// Shows pick the next catalogue entry of their kind in a fixed rotation (SelectNextAd), make
// the view from its template and fill it; DestroyAd removes every view of a kind.
#include "engine/core/Math.h"
#include "engine/object/Component.h"
#include "engine/object/Object.h"
#include "game/core/SharedEnums.h"
#include "game/crosspromo/CrossPromoRecords.h"

#include <memory>
#include <string>
#include <vector>

namespace Halcyra::TamselAds {

class AdTexture;
class TamselAdsVideo;

class TamselAds : public engine::Component {
    SD_COMPONENT(TamselAds)
public:
    static constexpr const char* PrefabFolder = "Halcyra/Fairhaul/TamselAds/Prefabs/";
    static constexpr const char* ProjectRequestPath = "/tamselads/scripts/fetchcpproject.php";
    static constexpr const char* AdFileRequestPath = "/tamselads/scripts/fetchcpadurl.php";

    std::vector<CrossPromoData> crossPromoData; // promoted projects with their sentences
    std::vector<CrossPromoURL> crossPromoURLs;  // ad files of eligible projects: the catalogue
    int currentIcon = -1, currentBanner = -1, currentInterstitial = -1, currentNative = -1, currentVideo = -1;
    int currentBannerProject = -1, currentInterstitialProject = -1, currentNativeProject = -1;
    // The view templates for the screen's orientation (resource paths), set by CacheAdPrefabs.
    std::string IconPrefab, BannerPrefab, InterstitialPrefab, NativeAdPrefab, VideoAdPrefab;
    bool FetchCompleted = false; // the download pass ran to its end
    engine::Handle<TamselAdsVideo> videoPrefab; // the reusable video view

    // The server's base address followed by "/tamselads/ads/".
    static std::string AdDownloadBaseLink();

    // Starts InitializeTamselAds.
    void TamselAdsInit();
    engine::Coroutine InitializeTamselAds();
    engine::Coroutine ConfigureBaseAds();
    // True when `urls` holds an icon and a full-screen image of `project`.
    static bool IsAdEligible(int project, const std::vector<CrossPromoURL>& urls);
    // Deletes number-named folders of the data directory whose project is not in the catalogue.
    void CleanExtraAds();
    engine::Coroutine DownloadAds();
    void CacheAdPrefabs();

    // Rotation and display.
    void SelectNextAd(Shared::AdTypes adType, int currentIndex);
    // The project's first icon, decoded; null when it cannot be shown (logged, and a cached
    // file that does not decode is deleted so the next launch fetches it again).
    std::shared_ptr<AdTexture> GetIcon(int projectID);
    std::shared_ptr<AdTexture> GetInterstitial();
    std::string GetPromoText(int ProjectID);
    void ShowIcon();
    void ShowBanner();
    void ShowInterstitial();
    void ShowNativeAd();
    void ShowNativeAdWithPosition(float PosX, float PosY);
    void ShowVideo();
    void ShowVideoWithPosition(float PosX, float PosY);
    void DestroyAd(Shared::AdTypes adType);

    // The cached file of an entry: the data directory joined with its FileLink.
    static std::string LocalPath(const CrossPromoURL& entry);

    // Input-script entry points (`send TamselAds.ShowIcon`).
    void DestroyIcon() { DestroyAd(Shared::AdTypes::ICON); }
    void DestroyBanner() { DestroyAd(Shared::AdTypes::BANNER); }
    void DestroyInterstitial() { DestroyAd(Shared::AdTypes::INTERSTITIAL); }
    void DestroyNative() { DestroyAd(Shared::AdTypes::NATIVE); }
    void DestroyVideo() { DestroyAd(Shared::AdTypes::VIDEO); }

private:
    // True when the entry's file is in the cache; a missing one is said in the log.
    static bool IsCached(const CrossPromoURL& entry);
    // Moves the video rotation on; the entry now due, or null when there is none or its file
    // is not in the cache.
    const CrossPromoURL* NextCachedVideo();
    std::shared_ptr<AdTexture> Picture(const CrossPromoURL& entry);
    engine::GameObject* MakeView(const std::string& prefab);
    void ShowNative(const engine::Vec2* position);
    const CrossPromoURL* At(int index) const;
};

} // namespace Halcyra::TamselAds
