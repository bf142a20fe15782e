#pragma once
// An ad-mediation SDK that remembers every call made of it and every event it raised, in
// order, for tests and for runs that check what the game asked of its ads (--ads-log FILE).
// It wraps another implementation (the null one when none is given), forwards each call to
// it and passes its events on as they come, so it changes nothing of what happens.
//
// Each record is one JSON object; with a log file, each is also written there as one line:
//   {"frame":12,"call":"LoadBanner","size":"BANNER","position":"Bottom"}
//   {"frame":13,"event":"BannerLoaded"}
//   {"frame":40,"call":"ShowInterstitial","result":"refused: no interstitial is ready"}
// "frame" is the engine frame the call or event happened in.
#include "platform/mediation/AdMediation.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

class RecordingAdMediation : public AdMediation {
public:
    explicit RecordingAdMediation(std::unique_ptr<AdMediation> inner = nullptr, const std::string& logFile = {});
    ~RecordingAdMediation() override;

    void SetConsent(bool consent) override;
    engine::Result<void, AdRefusal> ValidateIntegration() override;
    engine::Result<void, AdRefusal> Init(const std::string& appKey) override;
    bool IsInitialized() const override { return Wrapped->IsInitialized(); }
    void LoadBanner(AdBannerSize size, AdBannerPosition position) override;
    void DisplayBanner() override;
    void HideBanner() override;
    void DestroyBanner() override;
    void LoadInterstitial() override;
    bool IsInterstitialReady() const override { return Wrapped->IsInterstitialReady(); }
    engine::Result<void, AdRefusal> ShowInterstitial() override;
    bool IsRewardedVideoAvailable() const override;
    engine::Result<void, AdRefusal> ShowRewardedVideo(const std::string& placement) override;
    void SetPaused(bool paused) override;

    // False when the log file could not be opened (the records are still kept in memory).
    bool LogOpen() const { return File.is_open(); }
    // The records, and each one's name ("LoadBanner", "BannerLoaded", ...) in order.
    const std::vector<nlohmann::json>& Records() const { return Log; }
    std::vector<std::string> Names() const;
    int Count(std::string_view name) const;
    const nlohmann::json* Last(std::string_view name) const;
    void Clear() { Log.clear(); }
    AdMediation& Inner() const { return *Wrapped; }

protected:
    void Update(float realSeconds) override { Wrapped->Tick(realSeconds); }
    bool UpdateIdle(engine::IdleHorizon& horizon) const override { return Wrapped->IdleUntil(horizon); }
    void SkipUpdates(float realSeconds, int frames) override { Wrapped->SkipFrames(realSeconds, frames); }

private:
    void Record(nlohmann::json record) const;
    engine::Result<void, AdRefusal> Result(nlohmann::json record, engine::Result<void, AdRefusal> result);

    std::unique_ptr<AdMediation> Wrapped;
    mutable std::ofstream File;
    mutable std::vector<nlohmann::json> Log;
};

} // namespace platform
