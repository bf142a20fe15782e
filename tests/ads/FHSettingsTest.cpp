// The mediation settings: the shipped asset, a broken one, the server's keys over the
// authored ones, the per-store look-ups and the editor checks.
#include "support/GameTestRun.h"

#include "engine/core/Log.h"
#include "game/ads/FHSettings.h"
#include "game/config/SharedUtils.h"

#include <gtest/gtest.h>

#include <filesystem>

using Halcyra::Fairhaul::FHSettings;
using Halcyra::Shared::BannerSizes;
using Halcyra::Shared::Brands;
using Halcyra::Shared::MediationData;
using Halcyra::Shared::Platforms;

namespace {

// The three store keys as one value, so a single comparison also catches a key that landed in the
// wrong store's field. `Keys{}` is three empty strings, which is what the tests expect when
// nothing could be read.
struct Keys {
    std::string Google, Amazon, Apple;
    bool operator==(const Keys&) const = default;
};
// The order has to follow the members of Keys: all three are strings, so a swapped pair would
// still compile.
Keys KeysOf(const FHSettings& s) { return {s.MEDKEY_Google, s.MEDKEY_Amazon, s.MEDKEY_Apple}; }
// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// Keys; without it a failed comparison would print raw bytes instead of the keys.
std::ostream& operator<<(std::ostream& os, const Keys& k) {
    return os << "{" << k.Google << ", " << k.Amazon << ", " << k.Apple << "}";
}

TEST(FHSettings, TheShippedAssetCarriesTheDemoStudiosKeysAndABottomSmartBanner) {
    testsupport::GameTestRun run;
    const auto& s = FHSettings::Instance();
    EXPECT_EQ(s.Brand, Brands::Emberlynx);
    EXPECT_EQ(s.Platform, Platforms::Google);
    EXPECT_EQ(FHSettings::GetMediationKey_Google(), "demo1021googleappkey");
    EXPECT_TRUE(s.CanSyncMediationKey());
    EXPECT_EQ(FHSettings::GetBannerSize(), platform::AdBannerSize::SMART);
    EXPECT_EQ(FHSettings::GetBannerPosition(), platform::AdBannerPosition::Bottom);
    EXPECT_FALSE(FHSettings::GetValidation());
    std::string why;
    EXPECT_TRUE(s.ValidateSignature(why)) << why;
    EXPECT_TRUE(s.ValidateBrand("com.emberlynx.slapduel", why)) << why;
}

TEST(FHSettings, AMissingOrBrokenAssetGivesTheDefaults) {
    // The third text is valid JSON with a number where the key's string belongs, so a wrong type
    // must end in the same defaults as a syntax error. A missing file gives those defaults too,
    // but without a log line.
    struct Case {
        const char* Text; // null: no file
        bool Logged;
    } cases[] = {{nullptr, false}, {"{ not json", true}, {R"({"MEDKEY_Google": 7})", true}};
    for (const auto& c : cases) {
        // Declared before the run that uses it, so the directory outlives that run: locals are
        // destroyed in reverse order.
        testsupport::TempDir resources;
        std::filesystem::create_directories(resources.Path / "Halcyra/Fairhaul");
        if (c.Text) resources.Write("Halcyra/Fairhaul/FHSettings.json", c.Text);
        testsupport::GameTestRun run(resources.Str());
        // The capture has to be in place before Instance() is called, since the load's complaint
        // is looked for in it below.
        engine::LogCapture log;
        const auto& s = FHSettings::Instance();
        EXPECT_EQ(KeysOf(s), Keys{}) << (c.Text ? c.Text : "missing");
        EXPECT_EQ(s.BannerSize, BannerSizes::SMART);
        EXPECT_EQ(s.BannerPosition, FHSettings::BannerBottom);
        EXPECT_FALSE(s.UserSignature.has_value());
        EXPECT_EQ(log.Contains("FHSettings unreadable"), c.Logged) << (c.Text ? c.Text : "missing");
    }
}

TEST(FHSettings, TheServersKeysReplaceTheAuthoredOnesByExactStoreName) {
    // Each row is a key followed by its store name. Rows are applied in order: with G2 and then G3
    // for Google, the result is {G3, a, p}, and the stores without a row keep their authored keys.
    struct Case {
        const char* Name;
        std::vector<MediationData> Rows;
        Keys After;
        bool Warned;
    } cases[] = {
        {"no rows", {}, {"g", "a", "p"}, false},
        {"one per store", {{"G2", "Google"}, {"A2", "Amazon"}, {"P2", "Apple"}}, {"G2", "A2", "P2"}, false},
        {"lower case and UDP are skipped", {{"x", "google"}, {"y", "UDP"}, {"z", "Windows"}}, {"g", "a", "p"}, false},
        {"the later row wins", {{"G2", "Google"}, {"G3", "Google"}}, {"G3", "a", "p"}, false},
        {"an empty key keeps the authored one", {{"", "Google"}, {"A2", "Amazon"}}, {"g", "A2", "p"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        testsupport::GameTestRun run;
        Halcyra::Shared::SharedUtils::EnableLogs = true;
        // New settings for every case, because the override changes the instance in place: the G2,
        // A2 and P2 of the second case would otherwise still be there when the third expects g, a
        // and p.
        auto settings = std::make_unique<FHSettings>();
        settings->MEDKEY_Google = "g";
        settings->MEDKEY_Amazon = "a";
        settings->MEDKEY_Apple = "p";
        FHSettings::SetInstance(std::move(settings));
        engine::LogCapture log;
        FHSettings::OverrideMediationKeys(c.Rows);
        EXPECT_EQ(KeysOf(FHSettings::Instance()), c.After);
        EXPECT_EQ(log.Contains("Coinvale: The server's mediation key for Google is empty; keeping the authored key."),
                  c.Warned);
    }
}

// The counterpart of the last case above: with no authored key to fall back on there is nothing to
// keep, so no warning is due. With all three keys empty, CanSyncMediationKey must also be false.
TEST(FHSettings, AnEmptyServerKeyOverAnEmptyAuthoredKeyStaysEmptyWithoutAWarning) {
    testsupport::GameTestRun run;
    Halcyra::Shared::SharedUtils::EnableLogs = true;
    FHSettings::SetInstance(std::make_unique<FHSettings>());
    engine::LogCapture log;
    FHSettings::OverrideMediationKeys({{"", "Apple"}});
    EXPECT_EQ(KeysOf(FHSettings::Instance()), Keys{});
    EXPECT_FALSE(FHSettings::Instance().CanSyncMediationKey());
    // Only the tail of the message is searched for, so a warning naming any store would fail the
    // test.
    EXPECT_FALSE(log.Contains("keeping the authored key"));
}

TEST(FHSettings, PerStoreLookUps) {
    struct Case {
        Platforms Store;
        const char* AdMob;
    } cases[] = {{Platforms::Google, "admob-g"}, {Platforms::Amazon, "admob-g"}, {Platforms::Apple, "admob-p"},
                 {Platforms::UDP, ""}};
    testsupport::GameTestRun run;
    for (const auto& c : cases) {
        // The three ids differ, so the result shows which field the look-up read; UDP has no id of
        // its own and gives an empty string.
        auto settings = std::make_unique<FHSettings>();
        settings->AdmobIDs_Google = FHSettings::AdMobIDs("admob-g");
        settings->AdmobIDs_Amazon = FHSettings::AdMobIDs("admob-a");
        settings->AdmobIDs_Apple = FHSettings::AdMobIDs("admob-p");
        settings->Platform = c.Store;
        FHSettings::SetInstance(std::move(settings));
        EXPECT_EQ(FHSettings::GetAdmobAppID(), c.AdMob) << ToString(c.Store);
    }
}

TEST(FHSettings, BannerSizeAndDockMapToTheSdksWithUnknownValuesAtTheDefault) {
    // Stored values are plain ints so that the table can hold numbers outside the enum, such as 7
    // and -1, which must come out as SMART.
    const std::pair<int, platform::AdBannerSize> sizes[] = {{0, platform::AdBannerSize::LARGE},
                                                            {1, platform::AdBannerSize::RECTANGLE},
                                                            {2, platform::AdBannerSize::BANNER},
                                                            {3, platform::AdBannerSize::SMART},
                                                            {7, platform::AdBannerSize::SMART},
                                                            {-1, platform::AdBannerSize::SMART}};
    const std::pair<int, platform::AdBannerPosition> docks[] = {{1, platform::AdBannerPosition::Top},
                                                                {2, platform::AdBannerPosition::Bottom},
                                                                {0, platform::AdBannerPosition::Bottom},
                                                                {3, platform::AdBannerPosition::Bottom}};
    // One run serves both loops: the getters must follow the field as it is now, so a value cached
    // at the first call would fail on the second row.
    testsupport::GameTestRun run;
    for (const auto& [stored, size] : sizes) {
        FHSettings::Instance().BannerSize = static_cast<BannerSizes>(stored);
        EXPECT_EQ(FHSettings::GetBannerSize(), size) << stored;
    }
    for (const auto& [stored, dock] : docks) {
        FHSettings::Instance().BannerPosition = stored;
        EXPECT_EQ(FHSettings::GetBannerPosition(), dock) << stored;
    }
}

TEST(FHSettings, SignatureAndBrandChecks) {
    // The accepted length runs from 35 to 55 with both ends included, hence the pairs 34/35 and
    // 55/56. An absent signature and an empty one both fail, but with different messages.
    struct Case {
        std::optional<std::string> Signature;
        bool Valid;
        const char* Message;
    } cases[] = {
        {std::nullopt, false, "Please provide your user signature !"},
        {std::string(), false, "Please provide a valid user signature !"},
        {std::string(34, 'x'), false, "Please provide a valid user signature !"},
        {std::string(35, 'x'), true, ""},
        {std::string(55, 'x'), true, ""},
        {std::string(56, 'x'), false, "Please provide a valid user signature !"},
    };
    for (const auto& c : cases) {
        FHSettings s;
        s.UserSignature = c.Signature;
        // Starts non-empty to prove that a passing check clears the message rather than leaving
        // the caller's old text.
        std::string why = "stale";
        EXPECT_EQ(s.ValidateSignature(why), c.Valid) << why;
        EXPECT_EQ(why, c.Message);
    }
    FHSettings s;
    std::string why;
    EXPECT_FALSE(s.ValidateBrand("", why));
    EXPECT_EQ(why, "Please choose corret Brand for this project !");
    s.Brand = Brands::Vexmoor;
    EXPECT_TRUE(s.ValidateBrand("com.vexmoor.game", why));
    EXPECT_FALSE(s.ValidateBrand("com.emberlynx.slapduel", why));
    // A value with no label, reached by a cast. `why` is not reset here between calls, so
    // ValidateBrand itself must leave it empty.
    s.Brand = static_cast<Brands>(9);
    EXPECT_FALSE(s.ValidateBrand("com.emberlynx.slapduel", why));
    EXPECT_EQ(why, "") << "a brand outside the labels fails without a message";

    // The game's own identifier is an Emberlynx one.
    s.UserSignature = std::string(40, 's');
    // The signature set above has 40 characters, inside 35 to 55, so the brand alone decides the
    // next two results.
    s.Brand = Brands::Duskhaven;
    EXPECT_FALSE(s.CanGetIDs());
    EXPECT_EQ(s.error, "Please choose corret Brand for this project !");
    s.Brand = Brands::Emberlynx;
    EXPECT_TRUE(s.CanGetIDs());
    EXPECT_EQ(s.error, "");
    // 20 characters is below the minimum of 35, while the brand is still the right one, so only
    // the signature can make this call fail.
    s.UserSignature = std::string(20, 's');
    s.error.clear();
    EXPECT_FALSE(s.CanGetIDs());
    EXPECT_EQ(s.error, "") << "a short signature fails before the brand is checked";
}

} // namespace
