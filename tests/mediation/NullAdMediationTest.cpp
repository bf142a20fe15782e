/*
 * Checks the ad service that serves nothing: plugged into a frame it is the current SDK, takes any
 * non-empty app key tried here, and then raises no subscribed event over two polls and refuses
 * every show.
 */
#include "platform/mediation/AdMediationFrame.h"
#include "platform/mediation/NullAdMediation.h"

#include <gtest/gtest.h>

namespace {

TEST(NullAdMediation, IsTheRunsSdkWhilePluggedInAndServesNothing) {
    {
        platform::AdMediationFrame frame(std::make_unique<platform::NullAdMediation>());
        auto& sdk = platform::AdMediation::Current();
        EXPECT_EQ(&sdk, &frame.Sdk());

        EXPECT_FALSE(sdk.Init(""));
        EXPECT_FALSE(sdk.IsInitialized());
        EXPECT_TRUE(sdk.Init("85460dcd"));
        EXPECT_TRUE(sdk.IsInitialized());

        int events = 0;
        sdk.BannerLoaded.Subscribe([&] { ++events; });
        sdk.BannerLoadFailed.Subscribe([&](const std::string&) { ++events; });
        sdk.InterstitialReady.Subscribe([&] { ++events; });
        sdk.LoadBanner(platform::AdBannerSize::BANNER, platform::AdBannerPosition::Bottom);
        sdk.LoadInterstitial();
        frame.PollEvents();
        frame.PollEvents();
        EXPECT_EQ(events, 0);
        EXPECT_FALSE(sdk.ShowInterstitial());
        EXPECT_FALSE(sdk.IsRewardedVideoAvailable());
        EXPECT_FALSE(sdk.ShowRewardedVideo());
    }
    // The inner scope has destroyed the frame by now, and that must also take its SDK out of the
    // engine context.
    EXPECT_EQ(engine::Context::Current().Find<platform::AdMediation>(), nullptr);
}

} // namespace
