#pragma once
// An ad-mediation SDK that serves nothing: it starts with any non-empty key, never fills a
// banner or an interstitial, never has a rewarded video and raises no event. For runs and
// tests that have no ads.
#include "platform/mediation/AdMediation.h"

namespace platform {

class NullAdMediation : public AdMediation {
public:
    void SetConsent(bool) override {}
    engine::Result<void, AdRefusal> ValidateIntegration() override { return {}; }
    engine::Result<void, AdRefusal> Init(const std::string& appKey) override;
    bool IsInitialized() const override { return Started; }
    void LoadBanner(AdBannerSize, AdBannerPosition) override {}
    void DisplayBanner() override {}
    void HideBanner() override {}
    void DestroyBanner() override {}
    void LoadInterstitial() override {}
    bool IsInterstitialReady() const override { return false; }
    engine::Result<void, AdRefusal> ShowInterstitial() override { return engine::Fail(AdRefusal::NotReady, "no interstitial is ready"); }
    bool IsRewardedVideoAvailable() const override { return false; }
    engine::Result<void, AdRefusal> ShowRewardedVideo(const std::string&) override {
        return engine::Fail(AdRefusal::NotReady, "no rewarded video is available");
    }
    void SetPaused(bool) override {}

private:
    bool Started = false;
};

} // namespace platform
