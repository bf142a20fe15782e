#include "game/crosspromo/TamselAds.h"

#include "engine/app/Application.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/net/WebRequests.h"
#include "engine/object/GameObject.h"
#include "engine/object/MethodRegistry.h"
#include "engine/render/ImageDecode.h"
#include "engine/scene/Resources.h"
#include "engine/storage/FileSystem.h"
#include "engine/storage/WriteAll.h"
#include "game/app/StudioServer.h"
#include "game/config/JsonHelper.h"
#include "game/config/SharedUtils.h"
#include "game/crosspromo/AdTexture.h"
#include "game/crosspromo/CrossPromoRules.h"
#include "game/crosspromo/TamselAdsBanner.h"
#include "game/crosspromo/TamselAdsIcon.h"
#include "game/crosspromo/TamselAdsInterstitial.h"
#include "game/crosspromo/TamselAdsNative.h"
#include "game/crosspromo/TamselAdsVideo.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <unistd.h>

namespace Halcyra::TamselAds {

using Shared::AdTypes;
using Shared::SharedUtils;
namespace fs = std::filesystem;

namespace {

const bool Registered = engine::RegisterMethods<TamselAds>({
    {"TamselAdsInit", &TamselAds::TamselAdsInit},
    {"CleanExtraAds", &TamselAds::CleanExtraAds},
    {"ShowIcon", &TamselAds::ShowIcon},
    {"ShowBanner", &TamselAds::ShowBanner},
    {"ShowInterstitial", &TamselAds::ShowInterstitial},
    {"ShowNativeAd", &TamselAds::ShowNativeAd},
    {"ShowVideo", &TamselAds::ShowVideo},
    {"DestroyIcon", &TamselAds::DestroyIcon},
    {"DestroyBanner", &TamselAds::DestroyBanner},
    {"DestroyInterstitial", &TamselAds::DestroyInterstitial},
    {"DestroyNative", &TamselAds::DestroyNative},
    {"DestroyVideo", &TamselAds::DestroyVideo},
});

// A download of a 64 MiB video on a slow line takes a while; the pass waits for it.
constexpr long FileTimeoutMs = 10 * 60 * 1000;

std::string Url(std::string_view path) { return slapduel::StudioServer::BaseAddress() + std::string(path); }

// The answer's lines, split at "\n", each without a trailing "\r".
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const auto end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The "Data" array of a line; a missing array counts as empty, and so does a line that is not
// JSON at all (said in the log).
template <typename T> std::vector<T> ReadArray(const std::string& line, const char* what) {
    nlohmann::json probe = nlohmann::json::parse(line, nullptr, false);
    if (probe.is_discarded() || !probe.is_object() || !probe.contains("Data")) {
        if (probe.is_discarded())
            engine::Log::Warning(std::string("House ads: the ") + what + " are not JSON: " + engine::Log::Quote(line, 120));
        return {};
    }
    std::string error;
    auto data = JsonHelper::FromJson<T>(line, &error);
    if (!data) {
        engine::Log::Warning(std::string("House ads: the ") + what + " cannot be read: " + error);
        return {};
    }
    return std::move(*data);
}

bool IsRegularFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(fs::symlink_status(path, ec));
}

// Writes `bytes` to "<path>.part" (never through a link), syncs it and renames it over
// `path`: a kill at any moment leaves no file under the final name that is not whole.
std::string WriteWhole(const std::string& path, std::string_view bytes) {
    const std::string part = path + ".part";
    ::unlink(part.c_str());
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return "cannot create " + part + ": " + std::strerror(errno);
    if (engine::WriteAll(fd, bytes) < bytes.size()) {
        const std::string why = std::strerror(errno);
        ::close(fd);
        ::unlink(part.c_str());
        return "cannot write " + part + ": " + why;
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const std::string why = std::strerror(errno);
        ::unlink(part.c_str());
        return "cannot write " + part + ": " + why;
    }
    if (auto renamed = engine::FileSystem::Rename(part, path); !renamed) {
        ::unlink(part.c_str());
        return renamed.Error();
    }
    return {};
}

AdTypes ScannedKind(AdTypes adType) {
    switch (adType) {
    case AdTypes::ICON:
    case AdTypes::BANNER: return AdTypes::ICON;
    case AdTypes::INTERSTITIAL:
    case AdTypes::NATIVE: return AdTypes::INTERSTITIAL;
    case AdTypes::VIDEO: return AdTypes::VIDEO;
    default: return AdTypes::REWARDED; // scans nothing
    }
}

// Whether `urls` holds an icon and a full-screen image of `project`, in that order.
std::pair<bool, bool> SyncedPictures(int project, const std::vector<CrossPromoURL>& urls) {
    bool icon = false, image = false;
    for (const auto& e : urls) {
        if (e.Project != project) continue;
        icon |= e.AdType == static_cast<int>(AdTypes::ICON);
        image |= e.AdType == static_cast<int>(AdTypes::INTERSTITIAL);
    }
    return {icon, image};
}

// True when the request came back with an answer; a transport failure is shown as it is.
bool Answered(const engine::WebRequest& request) {
    if (const auto& result = request.Result(); !result) {
        SharedUtils::ShowError_FH(result.Error);
        return false;
    }
    return true;
}

// The view component on a freshly made view object, or null when either is missing.
template <typename View> View* ViewOn(engine::GameObject* object) {
    return object ? object->GetComponent<View>() : nullptr;
}

template <typename View> void DestroyAll() {
    for (auto* view : engine::Context::Current().Objects.FindObjectsOfType<View>(true))
        engine::GameObject::Destroy(view->gameObject());
}

} // namespace

std::string TamselAds::AdDownloadBaseLink() { return Url("/tamselads/ads/"); }

std::string TamselAds::LocalPath(const CrossPromoURL& entry) {
    return engine::FileSystem::Join(engine::Application::PersistentDataPath(), entry.FileLink);
}

void TamselAds::TamselAdsInit() { StartCoroutine(InitializeTamselAds()); }

void TamselAds::CacheAdPrefabs() {
    const std::string suffix =
        SharedUtils::GameOrientation() == Shared::Orientation::Portrait ? " (Portrait)" : " (Landscape)";
    auto load = [&](const char* name) {
        std::string path = std::string(PrefabFolder) + name + suffix;
        if (!engine::Resources::HasTemplate(path)) {
            engine::Log::Warning("House ads: no template " + path);
            return std::string();
        }
        return path;
    };
    IconPrefab = load("IconAd");
    BannerPrefab = load("BannerAd");
    InterstitialPrefab = load("InterstitialAd");
    NativeAdPrefab = load("NativeAd");
    VideoAdPrefab = load("VideoAd");
}

engine::Coroutine TamselAds::InitializeTamselAds() {
    CacheAdPrefabs();
    if (SharedUtils::ProjectID == -1) {
        SharedUtils::ShowError_FH("Project Id Not Created. Sync Project First");
        co_return;
    }
    if (slapduel::StudioServer::BaseAddress().empty()) {
        // An offline launch has no studio to ask which games to promote.
        engine::Log::Info("House ads: offline (no studio server): nothing is fetched");
        co_return;
    }
    engine::WebRequest request = engine::WebRequests::Current().Post(
        Url(ProjectRequestPath), {{"ProjectId", std::to_string(SharedUtils::ProjectID)},
                                  {"Signature", SharedUtils::Signature},
                                  {"Platform", std::string(ToString(SharedUtils::Platform))},
                                  {"Brand", std::string(ToString(SharedUtils::Brand))},
                                  {"Category", std::string(ToString(SharedUtils::Category))}});
    // An answer, even a refusal made on the spot, is read on a later frame than the request
    // was sent in: the start-up of the other kits goes on first.
    co_await engine::NextFrame{};
    co_await engine::WaitForRequest{request};
    if (!Answered(request)) co_return;
    const engine::WebResult& result = request.Result();
    const std::string answer = result.Body;
    if (SharedUtils::HasError_FH(answer)) co_return;
    std::vector<std::string> lines = Lines(answer);
    if (lines[0].find("Id") != std::string::npos) ReplaceAll(lines[0], "Id", "Project");
    if (answer.find("No Promo Message Synced") != std::string::npos) co_return;
    if (lines.size() < 2) co_return;

    const auto ids = ReadArray<CrossPromoId>(lines[0], "promoted projects");
    const auto texts = ReadArray<PromoText>(lines[1], "promo sentences");
    for (const auto& id : ids) {
        CrossPromoData data(id.Project);
        for (const auto& t : texts)
            if (t.Project == id.Project) data.PromoMessage.push_back(t.PromoMessage);
        crossPromoData.push_back(std::move(data));
    }
    StartCoroutine(ConfigureBaseAds());
}

engine::Coroutine TamselAds::ConfigureBaseAds() {
    std::vector<engine::WebField> fields;
    for (std::size_t i = 0; i < crossPromoData.size(); ++i)
        fields.push_back({"ProjectId" + std::to_string(i + 1), std::to_string(crossPromoData[i].Project)});
    fields.push_back({"Signature", SharedUtils::Signature});
    fields.push_back({"Platform", std::string(ToString(SharedUtils::Platform))});
    fields.push_back({"Count", std::to_string(crossPromoData.size())});
    engine::WebRequest request = engine::WebRequests::Current().Post(Url(AdFileRequestPath), fields);
    co_await engine::WaitForRequest{request};
    if (!Answered(request)) co_return;
    const engine::WebResult& result = request.Result();
    if (SharedUtils::HasError_FH(result.Body)) co_return;

    // An entry whose file would land anywhere but in its own project's folder is dropped
    // before anything else looks at it.
    std::vector<CrossPromoURL> entries;
    for (auto& entry : ReadArray<CrossPromoURL>(result.Body, "ad files")) {
        if (auto why = CheckFileLink(entry.FileLink, entry.Project, entry.AdType); !why.empty()) {
            engine::Log::Warning("House ads: dropping the ad file " + engine::Log::Quote(entry.FileLink, 120) +
                                 " of project " + std::to_string(entry.Project) + ": " + why);
            continue;
        }
        entries.push_back(std::move(entry));
    }
    for (const auto& entry : entries) {
        if (IsAdEligible(entry.Project, entries)) {
            crossPromoURLs.push_back(entry);
            continue;
        }
        const auto [icon, image] = SyncedPictures(entry.Project, entries);
        SharedUtils::ShowWarning_FH(std::string(icon ? "" : "Icon Ad") + (image ? "" : "Interstitial Ad") +
                                    " Hasn't Been Synced");
    }
    CleanExtraAds();
    if (crossPromoURLs.empty()) {
        SharedUtils::ShowWarning_FH("No Id Fetch. Check the server");
        co_return;
    }
    StartCoroutine(DownloadAds());
}

bool TamselAds::IsAdEligible(int project, const std::vector<CrossPromoURL>& urls) {
    const auto [icon, image] = SyncedPictures(project, urls);
    return icon && image;
}

void TamselAds::CleanExtraAds() {
    const std::string root = engine::Application::PersistentDataPath();
    std::set<std::string> promoted;
    for (const auto& e : crossPromoURLs) promoted.insert(std::to_string(e.Project));
    std::error_code ec;
    std::vector<fs::path> stale;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!IsProjectFolderName(name) || promoted.count(name)) continue;
        // A link is never followed, and nothing but a real folder is removed.
        std::error_code sec;
        if (!fs::is_directory(it->symlink_status(sec)) || sec) continue;
        stale.push_back(it->path());
    }
    if (ec) engine::Log::Warning("House ads: cannot list " + root + ": " + ec.message());
    for (const auto& dir : stale) {
        std::error_code rec;
        fs::remove_all(dir, rec); // removes links inside as links, never what they point at
        if (rec) engine::Log::Warning("House ads: cannot remove " + dir.string() + ": " + rec.message());
    }
}

engine::Coroutine TamselAds::DownloadAds() {
    const std::string root = engine::Application::PersistentDataPath();
    for (std::size_t i = 0; i < crossPromoURLs.size(); ++i) {
        const CrossPromoURL entry = crossPromoURLs[i];
        const std::string local = LocalPath(entry);
        if (IsRegularFile(local)) continue;
        const std::string folder = engine::FileSystem::Join(root, std::to_string(entry.Project));
        std::error_code ec;
        const auto status = fs::symlink_status(folder, ec);
        if (fs::exists(status) && !fs::is_directory(status)) {
            SharedUtils::ShowError_FH("Ads write Failed. " + folder + " is not a folder");
            engine::Log::Error("House ads: cannot keep " + entry.FileLink + ": " + folder + " is not a folder");
            continue;
        }
        if (!fs::exists(status)) fs::create_directory(folder, ec);
        if (ec) {
            engine::Log::Error("House ads: cannot create " + folder + ": " + ec.message());
            continue;
        }
        const bool image = IsImageKind(KindOfFileName(entry.FileLink));
        engine::WebLimits limits;
        limits.MaxBodyBytes = image ? MaxImageBytes : MaxVideoBytes;
        limits.TotalTimeoutMs = FileTimeoutMs;
        engine::WebRequest request =
            engine::WebRequests::Current().Get(AdDownloadBaseLink() + EncodePath(entry.FileLink), limits);
        co_await engine::WaitForRequest{request};
        const engine::WebResult& result = request.Result();
        std::string refused;
        if (!result) refused = result.Error;
        else if (result.Code != 200) refused = "HTTP " + std::to_string(result.Code);
        else if (result.ContentLength < 0) refused = "the answer did not say its length";
        else if (static_cast<std::size_t>(result.ContentLength) != result.Body.size())
            refused = "the answer is " + std::to_string(result.Body.size()) + " bytes, not the " +
                      std::to_string(result.ContentLength) + " it announced";
        else refused = CheckFileBody(entry.FileLink, result.Body);
        // A picture is kept only when it decodes whole, so what the cache holds can be shown.
        if (refused.empty() && image)
            if (auto decoded = engine::DecodeImage(result.Body, MaxImageSide, MaxImageSide); !decoded)
                refused = decoded.Error;
        if (!refused.empty()) {
            SharedUtils::ShowWarning_FH("Ads download Failed." + refused);
            engine::Log::Warning("House ads: not keeping " + entry.FileLink + ": " + refused);
            continue;
        }
        if (auto why = WriteWhole(local, result.Body); !why.empty()) {
            SharedUtils::ShowError_FH("Ads write Failed. " + why);
            engine::Log::Error("House ads: cannot keep " + entry.FileLink + ": " + why);
        }
    }
    FetchCompleted = true;
}

// ---- Rotation and display ----------------------------------------------------------------

const CrossPromoURL* TamselAds::At(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < crossPromoURLs.size() ? &crossPromoURLs[index] : nullptr;
}

void TamselAds::SelectNextAd(AdTypes adType, int currentIndex) {
    const AdTypes kind = ScannedKind(adType);
    if (kind == AdTypes::REWARDED) return;
    int first = -1, next = -1;
    for (int i = 0; i < static_cast<int>(crossPromoURLs.size()); ++i) {
        if (crossPromoURLs[i].AdType != static_cast<int>(kind)) continue;
        if (first < 0) first = i;
        if (i > currentIndex) {
            next = i;
            break;
        }
    }
    if (first < 0) return;
    const int chosen = next >= 0 ? next : first;
    const int project = crossPromoURLs[chosen].Project;
    switch (adType) {
    case AdTypes::ICON: currentIcon = chosen; break;
    case AdTypes::BANNER:
        currentBanner = chosen;
        currentBannerProject = project;
        break;
    case AdTypes::INTERSTITIAL:
        currentInterstitial = chosen;
        currentInterstitialProject = project;
        break;
    case AdTypes::NATIVE:
        currentNative = chosen;
        currentNativeProject = project;
        break;
    case AdTypes::VIDEO: currentVideo = chosen; break;
    default: break;
    }
}

bool TamselAds::IsCached(const CrossPromoURL& entry) {
    if (IsRegularFile(LocalPath(entry))) return true;
    engine::Log::Warning("House ads: " + entry.FileLink + " is not in the cache");
    return false;
}

std::shared_ptr<AdTexture> TamselAds::Picture(const CrossPromoURL& entry) {
    if (!IsCached(entry)) return nullptr;
    const std::string path = LocalPath(entry);
    std::string error;
    auto texture = AdTexture::Load(path, &error);
    if (!texture) {
        // Deleted, so the next launch fetches it again instead of trusting it.
        engine::Log::Warning("House ads: " + entry.FileLink + " cannot be shown (" + error + "); it is deleted");
        (void)engine::FileSystem::Remove(path);
    }
    return texture;
}

std::shared_ptr<AdTexture> TamselAds::GetIcon(int projectID) {
    for (const auto& e : crossPromoURLs)
        if (e.Project == projectID && e.AdType == static_cast<int>(AdTypes::ICON)) return Picture(e);
    return nullptr;
}

std::shared_ptr<AdTexture> TamselAds::GetInterstitial() {
    const auto* entry = At(currentInterstitial);
    return entry ? Picture(*entry) : nullptr;
}

std::string TamselAds::GetPromoText(int ProjectID) {
    for (const auto& d : crossPromoData) {
        if (d.Project != ProjectID) continue;
        if (d.PromoMessage.empty()) return {};
        return d.PromoMessage[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(d.PromoMessage.size())))];
    }
    return {};
}

engine::GameObject* TamselAds::MakeView(const std::string& prefab) {
    if (prefab.empty()) return nullptr;
    return engine::Resources::Instantiate(prefab);
}

void TamselAds::ShowIcon() {
    SelectNextAd(AdTypes::ICON, currentIcon);
    const auto* entry = At(currentIcon);
    if (!entry) return;
    auto icon = Picture(*entry);
    if (!icon) return;
    auto* view = ViewOn<TamselAdsIcon>(MakeView(IconPrefab));
    if (view) view->CreateAd(std::move(icon), entry->Name, entry->DownloadLink);
}

void TamselAds::ShowBanner() {
    SelectNextAd(AdTypes::BANNER, currentBanner);
    const auto* entry = At(currentBanner);
    if (!entry) return;
    auto icon = GetIcon(currentBannerProject);
    if (!icon) return;
    auto* view = ViewOn<TamselAdsBanner>(MakeView(BannerPrefab));
    if (view) view->CreateAd(std::move(icon), entry->Name, GetPromoText(currentBannerProject), entry->DownloadLink);
}

void TamselAds::ShowInterstitial() {
    SelectNextAd(AdTypes::INTERSTITIAL, currentInterstitial);
    const auto* entry = At(currentInterstitial);
    if (!entry) return;
    auto image = GetInterstitial();
    auto icon = image ? GetIcon(currentInterstitialProject) : nullptr;
    if (!image || !icon) return;
    auto* view = ViewOn<TamselAdsInterstitial>(MakeView(InterstitialPrefab));
    if (view)
        view->CreateAd(std::move(image), std::move(icon), entry->Name, GetPromoText(currentInterstitialProject),
                       entry->DownloadLink);
}

void TamselAds::ShowNativeAd() { ShowNative(nullptr); }

void TamselAds::ShowNativeAdWithPosition(float PosX, float PosY) {
    const engine::Vec2 at{PosX, PosY};
    ShowNative(&at);
}

void TamselAds::ShowNative(const engine::Vec2* position) {
    SelectNextAd(AdTypes::NATIVE, currentNative);
    const auto* entry = At(currentNative);
    if (!entry) return;
    auto image = Picture(*entry);
    auto icon = image ? GetIcon(currentNativeProject) : nullptr;
    if (!image || !icon) return;
    auto* view = ViewOn<TamselAdsNative>(MakeView(NativeAdPrefab));
    if (!view) return;
    const std::string promo = GetPromoText(currentNativeProject);
    if (position)
        view->CreateAdWithPosition(position->X, position->Y, std::move(image), std::move(icon), entry->Name, promo,
                                   entry->DownloadLink);
    else view->BuildAd(std::move(image), std::move(icon), entry->Name, promo, entry->DownloadLink);
}

const CrossPromoURL* TamselAds::NextCachedVideo() {
    SelectNextAd(AdTypes::VIDEO, currentVideo);
    const auto* entry = At(currentVideo);
    if (!entry || !IsCached(*entry)) return nullptr;
    return entry;
}

void TamselAds::ShowVideo() {
    const auto* entry = NextCachedVideo();
    if (!entry) return;
    const std::string path = LocalPath(*entry);
    auto* view = videoPrefab.Get();
    if (view && view->IsDestroyed()) view = nullptr;
    if (!view) {
        view = ViewOn<TamselAdsVideo>(MakeView(VideoAdPrefab));
        videoPrefab = view;
    }
    if (view) view->BuildAd(path, entry->Name, entry->DownloadLink);
}

void TamselAds::ShowVideoWithPosition(float PosX, float PosY) {
    const auto* entry = NextCachedVideo();
    if (!entry) return;
    const std::string path = LocalPath(*entry);
    auto* view = ViewOn<TamselAdsVideo>(MakeView(VideoAdPrefab));
    if (view) view->CreateAdWithPosition(PosX, PosY, path, entry->Name, entry->DownloadLink);
}

void TamselAds::DestroyAd(AdTypes adType) {
    switch (adType) {
    case AdTypes::ICON: DestroyAll<TamselAdsIcon>(); break;
    case AdTypes::INTERSTITIAL: DestroyAll<TamselAdsInterstitial>(); break;
    case AdTypes::NATIVE: DestroyAll<TamselAdsNative>(); break;
    case AdTypes::VIDEO: DestroyAll<TamselAdsVideo>(); break;
    case AdTypes::BANNER: DestroyAll<TamselAdsBanner>(); break;
    default: break;
    }
}

} // namespace Halcyra::TamselAds
