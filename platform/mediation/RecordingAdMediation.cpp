/*
 * Passes each call to the wrapped SDK and raises that SDK's events again as its own, writing both
 * into one log in memory and, if open, a file. Calls without a result are recorded before they are
 * forwarded, so events raised inside them come after them in the log. Calls with a result are
 * recorded once it is known, so events raised inside those come before them. Names, Count and Last
 * then read the log in memory.
 */
#include "platform/mediation/RecordingAdMediation.h"

#include "engine/core/Log.h"
#include "engine/time/Time.h"
#include "platform/mediation/NullAdMediation.h"

namespace platform {

// A null `inner` is replaced by the null SDK, so Wrapped can be used everywhere without a check.
RecordingAdMediation::RecordingAdMediation(std::unique_ptr<AdMediation> inner, const std::string& logFile)
    : Wrapped(inner ? std::move(inner) : std::make_unique<NullAdMediation>()) {
    if (!logFile.empty()) {
        // Truncating makes the file hold this object's records only, not those of an earlier run.
        File.open(logFile, std::ios::out | std::ios::trunc);
        if (!File) engine::Log::Warning("--ads-log: cannot write " + logFile + "; ad calls are not logged");
    }
    // In each of these handlers the event is recorded before it is raised again, so calls the game
    // makes in answer to it stand after it in the log.
    Wrapped->BannerLoaded.Subscribe([this] {
        Record({{"event", "BannerLoaded"}});
        BannerLoaded.Raise();
    });
    Wrapped->BannerLoadFailed.Subscribe([this](const std::string& error) {
        Record({{"event", "BannerLoadFailed"}, {"error", error}});
        BannerLoadFailed.Raise(error);
    });
    Wrapped->InterstitialReady.Subscribe([this] {
        Record({{"event", "InterstitialReady"}});
        InterstitialReady.Raise();
    });
    Wrapped->InterstitialClosed.Subscribe([this] {
        Record({{"event", "InterstitialClosed"}});
        InterstitialClosed.Raise();
    });
    Wrapped->RewardedVideoAvailabilityChanged.Subscribe([this](bool available) {
        Record({{"event", "RewardedVideoAvailabilityChanged"}, {"available", available}});
        RewardedVideoAvailabilityChanged.Raise(available);
    });
    Wrapped->RewardedVideoRewarded.Subscribe([this](const std::string& placement) {
        Record({{"event", "RewardedVideoRewarded"}, {"placement", placement}});
        RewardedVideoRewarded.Raise(placement);
    });
}

RecordingAdMediation::~RecordingAdMediation() = default;

// Const because the const query IsRewardedVideoAvailable records too; File and Log are mutable for
// that reason. The frame number is added here, so callers pass only their own fields.
void RecordingAdMediation::Record(nlohmann::json record) const {
    nlohmann::json line = {{"frame", engine::Time::FrameCount()}};
    line.update(record);
    if (File.is_open()) {
        File << line.dump() << '\n';
        File.flush(); // a run that ends abruptly still leaves what it did
    }
    Log.push_back(std::move(line));
}

// The wrapped call has already run when this is entered, as it is an argument. Its outcome becomes
// text, "ok" or for instance "refused: no interstitial is ready", and the result itself goes back
// unchanged.
engine::Result<void, AdRefusal> RecordingAdMediation::Result(nlohmann::json record, engine::Result<void, AdRefusal> result) {
    record["result"] = result ? std::string("ok") : "refused: " + result.Error();
    Record(std::move(record));
    return result;
}

void RecordingAdMediation::SetConsent(bool consent) {
    Record({{"call", "SetConsent"}, {"consent", consent}});
    Wrapped->SetConsent(consent);
}

engine::Result<void, AdRefusal> RecordingAdMediation::ValidateIntegration() {
    return Result({{"call", "ValidateIntegration"}}, Wrapped->ValidateIntegration());
}

engine::Result<void, AdRefusal> RecordingAdMediation::Init(const std::string& appKey) {
    return Result({{"call", "Init"}, {"appKey", appKey}}, Wrapped->Init(appKey));
}

void RecordingAdMediation::LoadBanner(AdBannerSize size, AdBannerPosition position) {
    Record({{"call", "LoadBanner"}, {"size", ToString(size)}, {"position", ToString(position)}});
    Wrapped->LoadBanner(size, position);
}

void RecordingAdMediation::DisplayBanner() {
    Record({{"call", "DisplayBanner"}});
    Wrapped->DisplayBanner();
}

void RecordingAdMediation::HideBanner() {
    Record({{"call", "HideBanner"}});
    Wrapped->HideBanner();
}

void RecordingAdMediation::DestroyBanner() {
    Record({{"call", "DestroyBanner"}});
    Wrapped->DestroyBanner();
}

void RecordingAdMediation::LoadInterstitial() {
    Record({{"call", "LoadInterstitial"}});
    Wrapped->LoadInterstitial();
}

engine::Result<void, AdRefusal> RecordingAdMediation::ShowInterstitial() {
    return Result({{"call", "ShowInterstitial"}}, Wrapped->ShowInterstitial());
}

// Asking is logged as well, so a game that polls this adds a record with every poll;
// IsInterstitialReady adds none.
bool RecordingAdMediation::IsRewardedVideoAvailable() const {
    const bool available = Wrapped->IsRewardedVideoAvailable();
    Record({{"call", "IsRewardedVideoAvailable"}, {"result", available}});
    return available;
}

engine::Result<void, AdRefusal> RecordingAdMediation::ShowRewardedVideo(const std::string& placement) {
    return Result({{"call", "ShowRewardedVideo"}, {"placement", placement}}, Wrapped->ShowRewardedVideo(placement));
}

void RecordingAdMediation::SetPaused(bool paused) {
    Record({{"call", "SetPaused"}, {"paused", paused}});
    Wrapped->SetPaused(paused);
}

std::vector<std::string> RecordingAdMediation::Names() const {
    std::vector<std::string> names;
    // Every record carries either "call" or "event", so the second lookup finds its key whenever
    // the first is absent.
    for (const auto& r : Log) names.push_back(r.contains("call") ? r["call"] : r["event"]);
    return names;
}

// Calls and events share one set of names: the event name is the fallback when a record has no
// "call". Refused calls count too.
int RecordingAdMediation::Count(std::string_view name) const {
    int n = 0;
    for (const auto& r : Log)
        if (r.value("call", r.value("event", "")) == name) ++n;
    return n;
}

// Searches from the newest record back; null when none has the name. The pointer leads into Log,
// so the next recorded call or event, or Clear, can leave it dangling.
const nlohmann::json* RecordingAdMediation::Last(std::string_view name) const {
    for (auto it = Log.rbegin(); it != Log.rend(); ++it)
        if (it->value("call", it->value("event", "")) == name) return &*it;
    return nullptr;
}

} // namespace platform
