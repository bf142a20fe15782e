// Project settings: defaults, the shipped asset, links, placement lookup, overrides and the
// editor's self-checks.
#include "support/GameProcess.h"

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "game/config/LMCSettings.h"
#include "game/config/SharedUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>

using namespace Halcyra::Loomcraft;
using Halcyra::Shared::SharedUtils;
using testsupport::TempDir;

namespace {

// The tests share two things that live as long as the process: the settings instance and the
// application paths. Each test therefore starts on the shipped resources folder and ends with the
// instance cleared and the paths put back. Fresh() puts default settings straight into memory,
// while UseAsset() prepares a settings file that is read on the next access to the instance. A
// test that calls neither and uses Load() reads the shipped asset.
class LMCSettingsTest : public ::testing::Test {
protected:
    // Console output is off because some tests provoke log lines on purpose; LogCapture still
    // receives them.
    void SetUp() override {
        engine::Log::SetConsole(false);
        engine::Application::SetPaths({}, SLAPDUEL_SOURCE_DIR "/resources");
    }
    void TearDown() override {
        // Clearing the instance keeps a changed setting, such as the 9 total players of one test,
        // from reaching the next.
        LMCSettings::SetInstance(nullptr);
        // Resources is destroyed with the fixture soon after this, so the paths must not stay on
        // its folder.
        engine::Application::SetPaths({}, SLAPDUEL_SOURCE_DIR "/resources");
        engine::Log::SetConsole(true);
    }
    // Uses fresh default settings as the run's instance.
    LMCSettings& Fresh() {
        // Ownership passes to LMCSettings; the returned reference is good only until the instance
        // is replaced or cleared.
        LMCSettings::SetInstance(std::make_unique<LMCSettings>());
        return LMCSettings::Instance();
    }
    // Points the resources folder at a temporary one holding `text` as the settings asset.
    void UseAsset(const std::optional<std::string>& text) {
        // The folder is made even without text, so nullopt means a file that is absent from a
        // folder that exists.
        std::filesystem::create_directories(Resources.File("Halcyra/Loomcraft"));
        if (text) Resources.Write("Halcyra/Loomcraft/LMCSettings.json", *text);
        engine::Application::SetPaths({}, Resources.Str());
        // Dropping the instance makes the next access load from the new path. Without it, a loop
        // over several assets would go on reading the settings of its first round.
        LMCSettings::SetInstance(nullptr);
    }
    TempDir Resources;
};

// A setting's value as the table below writes it.
template <typename T>
std::string Shown(const T& value) {
    // Turning values into text lets settings of different types stand in one table. With the
    // stream's default precision a scale of 0.01 reads "0.01" and a scale of one reads "1",
    // without decimals.
    std::ostringstream out;
    out << std::boolalpha;
    // The choice has to be made at compile time, since neither an optional nor a scoped enum has a
    // stream operator and the plain branch would not compile for them.
    if constexpr (std::is_same_v<T, std::optional<std::string>>) out << value.value_or("(none)");
    else if constexpr (std::is_enum_v<T>) out << ToString(value);
    else out << value;
    return out.str();
}

TEST_F(LMCSettingsTest, FreshInstanceHasTheDefaults) {
    // This must come before the table, because the getters are called while the array is being
    // built.
    Fresh();
    struct Default {
        const char* Setting;
        std::string Value;
        const char* Expected;
    } defaults[] = {
        {"rate-us link", Shown(LMCSettings::GetRateUsURL()), "Not Fetched"},
        {"more-games link", Shown(LMCSettings::GetMoreGamesURL()), "Not Fetched"},
        {"Facebook link", Shown(LMCSettings::GetFacebookURL()), "Not Fetched"},
        {"pause time scale", Shown(LMCSettings::GetPauseTimeScale()), "0.01"},
        {"default time scale", Shown(LMCSettings::GetDefaultTimeScale()), "1"},
        {"project id", Shown(LMCSettings::GetProjectID()), "0"},
        {"signature", Shown(LMCSettings::GetSignature()), "(none)"},
        {"fade transition", Shown(LMCSettings::EnableFadeTransition()), "true"},
        {"playable levels", Shown(LMCSettings::GetPlayableLevels()), "10"},
        {"total players", Shown(LMCSettings::GetTotalPlayers()), "3"},
        {"levels locked", Shown(LMCSettings::GetLockLevels()), "true"},
        {"players locked", Shown(LMCSettings::GetLockPlayers()), "true"},
        {"advertisements", Shown(LMCSettings::IsAdvertisementsEnabled()), "false"},
        {"cross-promotion", Shown(LMCSettings::IsCrossPromoEnabled()), "false"},
        {"campaign type", Shown(LMCSettings::Instance().CampaignType), "UniversalCampaign"},
    };
    for (const auto& d : defaults)
        EXPECT_EQ(d.Value, d.Expected) << d.Setting;
    // The casts cover the values 0 to 6, the same seven for which ShippedSettingsAreValid wants
    // one entry each. Default settings hold a placement for none of them, so each lookup gives an
    // empty result.
    for (int n = 0; n <= 6; ++n)
        EXPECT_FALSE(LMCSettings::GetPlacementByName(static_cast<PlacementNames>(n))) << "placement " << n;
}

TEST_F(LMCSettingsTest, MissingAssetGivesDefaultsSilently) {
    UseAsset(std::nullopt);
    // Nothing has been loaded yet at this point: the first getter call below triggers the load, so
    // the capture would see a line logged by it.
    engine::LogCapture log;
    EXPECT_EQ(LMCSettings::GetProjectID(), 0);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(LMCSettingsTest, UnreadableAssetGivesDefaultsAndOneLogLine) {
    // The three texts fail in different ways: JSON that is cut off, a string where a bool belongs,
    // and an array instead of an object. The first two start with a valid ProjectID of 7, so a
    // result of 0 shows that values read before the error are discarded.
    for (const char* text :
         {"{\"ProjectID\": 7, \"Brand\": ", "{\"ProjectID\": 7, \"EnableLogs\": \"yes\"}", "[]"}) {
        UseAsset(std::string(text));
        // A new capture for each text keeps the line count below to this round alone.
        engine::LogCapture log;
        EXPECT_EQ(LMCSettings::GetProjectID(), 0) << text; // nothing half-read
        // The second read must find the default instance already in place; another load attempt
        // would add a second log line.
        EXPECT_EQ(LMCSettings::GetProjectID(), 0) << text;
        // An ASSERT, because the next line indexes the first entry and must not run on an empty
        // list.
        ASSERT_EQ(log.Lines().size(), 1u) << text;
        EXPECT_NE(log.Lines()[0].Text.find("LMCSettings unreadable"), std::string::npos);
    }
}

TEST_F(LMCSettingsTest, InstanceIsLoadedOnceAndShared) {
    UseAsset(std::string(R"({"ProjectID": 55, "Platform": 2})"));
    LMCSettings& first = LMCSettings::Instance();
    // Changing a value in memory makes a reload visible: the asset has no total players, so a
    // second load would bring back the default of 3 instead of 9.
    LMCSettings::SetTotalPlayers(9);
    EXPECT_EQ(&LMCSettings::Instance(), &first);
    EXPECT_EQ(LMCSettings::GetTotalPlayers(), 9);
    EXPECT_EQ(LMCSettings::GetProjectID(), 55);
    EXPECT_EQ(LMCSettings::GetPlatform(), Platforms::Amazon);
    EXPECT_EQ(LMCSettings::Instance().RateUs_Google, "Not Fetched"); // members not in the asset keep defaults
}

// Runs the settings class's own checks over the real asset, so that an edit of the asset which
// breaks one of them shows up here and not first in the editor.
TEST_F(LMCSettingsTest, ShippedSettingsAreValid) {
    std::string error;
    auto shipped = LMCSettings::Load(&error);
    // Stops the test when loading reported a problem, since the checks after it would then be
    // about something other than the shipped values.
    ASSERT_TRUE(error.empty()) << error;
    const LMCSettings& s = *shipped;
    EXPECT_EQ(s.Brand, Brands::Emberlynx);
    EXPECT_EQ(s.Platform, Platforms::Google);
    EXPECT_TRUE(s.EnableLogs);
    EXPECT_GT(s.ProjectID, 0);
    std::string msg;
    EXPECT_TRUE(s.ValidateSignature(s.UserSignature, msg)) << msg;
    // Forty characters lie between 35 and 55, the shortest and longest lengths that SignatureCheck
    // expects to pass.
    EXPECT_EQ(s.UserSignature->size(), 40u);
    EXPECT_TRUE(s.ValidateBundleIdentifier(s.Brand, msg)) << msg;
    EXPECT_TRUE(s.VerifyCrossPromos(s.ProjectIDs, msg)) << msg;
    EXPECT_TRUE(s.ValidateAppleID(s.AppleID, msg)) << msg;
    for (const auto& text : {s.PromoText_1, s.PromoText_2, s.PromoText_3})
        EXPECT_TRUE(s.VerifyStatements(text, msg));
    // Seven entries, together with exactly one match for each value from 0 to 6, leave no room for
    // a duplicate, a gap or an entry with a name outside that range.
    ASSERT_EQ(s.AdPlacement.size(), 7u);
    for (int n = 0; n <= 6; ++n) {
        const auto name = static_cast<PlacementNames>(n);
        // A duplicate would otherwise go unnoticed in play, because GetPlacementByName returns the
        // first match and ignores later ones.
        EXPECT_EQ(std::count_if(s.AdPlacement.begin(), s.AdPlacement.end(),
                                [&](auto& p) { return p.PlacementName == name; }),
                  1)
            << ToString(name);
    }
    // The links are rebuilt on a copy, so the stored ones remain for comparison. This catches an
    // asset whose rate-us links no longer agree with the identifier or the Apple ID they are made
    // from.
    LMCSettings rebuilt = s;
    rebuilt.SetRateUsURLs();
    EXPECT_EQ(rebuilt.RateUs_Google, s.RateUs_Google);
    EXPECT_EQ(rebuilt.RateUs_Amazon, s.RateUs_Amazon);
    EXPECT_EQ(rebuilt.RateUs_Apple, s.RateUs_Apple);
    // The loop goes over pointers, so the strings are not copied, and a failing link is printed in
    // full.
    for (const auto* link : {&s.MoreGames_Google, &s.MoreGames_Amazon, &s.MoreGames_Apple,
                             &s.SocialMedia_Facebook, &s.SocialMedia_Instagram, &s.SocialMedia_Youtube})
        EXPECT_TRUE(link->starts_with("https://") && engine::Application::IsOpenableURL(*link)) << *link;
}

TEST_F(LMCSettingsTest, LinksByPlatform) {
    // s is the very instance the static getters read, so writing its fields below changes what
    // they return.
    auto& s = Fresh();
    // Each field gets its own value, so a getter that picks the wrong store or the wrong kind of
    // link cannot pass: "rz" is the Amazon rate-us link, "ma" the Apple more-games link.
    s.RateUs_Google = "rg", s.RateUs_Apple = "ra", s.RateUs_Amazon = "rz";
    s.MoreGames_Google = "mg", s.MoreGames_Apple = "ma", s.MoreGames_Amazon = "mz";
    // nullopt stands for no link at all, which differs from an empty string in the comparison. UDP
    // has no more-games link but does have a rate-us text, and a platform number outside the known
    // ones, here 7, has neither.
    struct Case {
        Platforms Platform;
        std::optional<std::string> MoreGames, RateUs;
    } cases[] = {
        {Platforms::Google, "mg", "rg"},
        {Platforms::Apple, "ma", "ra"},
        {Platforms::Amazon, "mz", "rz"},
        {Platforms::UDP, std::nullopt, "UPD RateUs"},
        {static_cast<Platforms>(7), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        s.Platform = c.Platform;
        EXPECT_EQ(LMCSettings::GetMoreGamesURL(), c.MoreGames) << static_cast<int>(c.Platform);
        EXPECT_EQ(LMCSettings::GetRateUsURL(), c.RateUs) << static_cast<int>(c.Platform);
    }
    s.SocialMedia_Facebook = "f", s.SocialMedia_Instagram = "i", s.SocialMedia_Youtube = "y";
    EXPECT_EQ(LMCSettings::GetFacebookURL(), "f");
    EXPECT_EQ(LMCSettings::GetInstagramURL(), "i");
    EXPECT_EQ(LMCSettings::GetYoutubeURL(), "y");

    // The Apple ID has to be set before the links are built. It goes into the Apple link, where
    // "123" becomes "id123", while the identifier passed in goes into the Google and Amazon links.
    s.AppleID = "123";
    s.SetRateUsURLs("com.emberlynx.slapduel");
    EXPECT_EQ(s.RateUs_Google, "https://play.google.com/store/apps/details?id=com.emberlynx.slapduel");
    EXPECT_EQ(s.RateUs_Amazon, "https://www.amazon.com/gp/mas/dl/android?p=com.emberlynx.slapduel");
    EXPECT_EQ(s.RateUs_Apple, "https://apps.apple.com/us/app/id123");
}

TEST_F(LMCSettingsTest, PlacementLookupTakesTheFirstMatch) {
    Fresh();
    // MainMenu is listed twice with different contents. The lookup must return the first entry
    // although its first argument is false, so it goes by list order and does not pass over such
    // an entry in favour of the later one.
    LMCSettings::OverridePlacements(
        {AdPlacements(false, PlacementNames::MainMenu, PlacementTypes::CrossPromo),
         AdPlacements(true, PlacementNames::LevelFailed, PlacementTypes::Both),
         AdPlacements(true, PlacementNames::MainMenu, PlacementTypes::Network)});
    EXPECT_EQ(LMCSettings::GetPlacementByName(PlacementNames::MainMenu),
              AdPlacements(false, PlacementNames::MainMenu, PlacementTypes::CrossPromo));
    EXPECT_EQ(LMCSettings::GetPlacementByName(PlacementNames::LevelFailed)->PlacementType,
              PlacementTypes::Both);
    EXPECT_FALSE(LMCSettings::GetPlacementByName(PlacementNames::PauseScreen));
}

TEST_F(LMCSettingsTest, OverridesAndPublishingTheIdentity) {
    auto& s = Fresh();
    // The two campaign types differ, so mixing up the last two arguments would be noticed.
    LMCSettings::OverrideProjectSettings(true, true, true, true, CampaignType::BrandCampaign,
                                         CampaignType::LocalCampaign);
    EXPECT_TRUE(s.EnableTestAds && s.EnableAdvertisements && s.EnableCrossPromo && s.EnableLogs);
    EXPECT_EQ(s.CampaignType, CampaignType::BrandCampaign);
    EXPECT_EQ(s.ReceiveUniversalAds, CampaignType::LocalCampaign);

    s.ProjectID = 1021;
    s.UserSignature = "sig";
    s.Brand = Brands::Vexmoor;
    s.Category = ProjectCategory::Casual;
    // UDP is published to the shared utilities as Google, while Apple and Amazon are passed on
    // unchanged. The instance's platform is set before each call, because publishing takes the
    // values it holds at that moment.
    for (auto [platform, published] :
         {std::pair{Platforms::UDP, Platforms::Google}, std::pair{Platforms::Apple, Platforms::Apple},
          std::pair{Platforms::Amazon, Platforms::Amazon}}) {
        s.Platform = platform;
        LMCSettings::OverrideSharedData();
        EXPECT_EQ(SharedUtils::Platform, published);
    }
    EXPECT_EQ(SharedUtils::ProjectID, 1021);
    EXPECT_EQ(SharedUtils::GetProjectId(), 1021);
    EXPECT_EQ(SharedUtils::Signature, "sig");
    EXPECT_TRUE(SharedUtils::EnableLogs);
    EXPECT_TRUE(SharedUtils::TestAds);
    EXPECT_EQ(SharedUtils::Brand, Brands::Vexmoor);
    EXPECT_EQ(SharedUtils::Category, ProjectCategory::Casual);

    // Without a signature the published one becomes an empty string; the earlier "sig" must not
    // linger.
    s.UserSignature.reset();
    LMCSettings::OverrideSharedData();
    EXPECT_EQ(SharedUtils::Signature, "");
    // The SharedUtils values are static and TearDown does not touch them, so they are put back by
    // hand for tests that run later in the same process. Any further value published here needs
    // its own reset.
    SharedUtils::ProjectID = -1, SharedUtils::EnableLogs = false, SharedUtils::TestAds = false;
    SharedUtils::Brand = Brands::Emberlynx, SharedUtils::Platform = Platforms::Google,
    SharedUtils::Category = ProjectCategory::Action;
}

TEST_F(LMCSettingsTest, SignatureCheck) {
    const LMCSettings s;
    // The lengths sit on both sides of each limit: 34 fails and 35 passes, 55 passes and 56 fails.
    // An absent and an empty signature share a message that differs from the one for a wrong
    // length.
    struct Case {
        std::optional<std::string> Signature;
        bool Ok;
        const char* Message;
    } cases[] = {
        {std::nullopt, false, "Please provide your user signature !"},
        {"", false, "Please provide your user signature !"},
        {std::string(34, 'a'), false, "Please provide a valid user signature !"},
        {std::string(35, 'a'), true, ""},
        {std::string(55, 'a'), true, ""},
        {std::string(56, 'a'), false, "Please provide a valid user signature !"},
    };
    for (const auto& c : cases) {
        // Starting with old text shows that the check always sets the message, and clears it on
        // success.
        std::string msg = "stale";
        EXPECT_EQ(s.ValidateSignature(c.Signature, msg), c.Ok) << c.Signature.value_or("<none>").size();
        EXPECT_EQ(msg, c.Message);
    }
}

TEST_F(LMCSettingsTest, BundleIdentifierCheck) {
    LMCSettings s;
    // The brand name must occur in the identifier in lower case, and case counts:
    // "com.Emberlynx.slapduel" fails. The "com." prefix is not required, as "games.duskhaven"
    // passes, and a brand value outside the known ones fails even with an identifier that suits
    // another brand.
    struct Case {
        Brands Brand;
        const char* Identifier;
        bool Ok;
    } cases[] = {
        {Brands::Emberlynx, "com.emberlynx.slapduel", true},
        {Brands::Emberlynx, "com.EMBERLYNX.slapduel", false},
        {Brands::Emberlynx, "com.Emberlynx.slapduel", false},
        {Brands::Vexmoor, "com.emberlynx.slapduel", false},
        {Brands::Duskhaven, "games.duskhaven", true},
        {Brands::Emberlynx, "", false},
        {static_cast<Brands>(4), "com.emberlynx.slapduel", false},
    };
    for (const auto& c : cases) {
        s.Brand = c.Brand;
        EXPECT_EQ(s.IsBundleIDValid(c.Identifier), c.Ok) << c.Identifier << " " << static_cast<int>(c.Brand);
    }
    s.Brand = Brands::Emberlynx; // the running game's own identifier
    std::string msg = "stale";
    EXPECT_TRUE(s.ValidateBundleIdentifier(Brands::Quillstone, msg)); // the argument is not consulted
    EXPECT_EQ(msg, "");
    // The same two brands the other way round: now the field disagrees with the running game's
    // identifier, and the matching argument does not help.
    s.Brand = Brands::Quillstone;
    EXPECT_FALSE(s.ValidateBundleIdentifier(Brands::Emberlynx, msg));
    EXPECT_NE(msg.find("bundle identifier"), std::string::npos);
}

TEST_F(LMCSettingsTest, MediaAndTextChecks) {
    const LMCSettings s;
    using Slots = std::vector<std::optional<std::string>>;
    struct Case {
        const char* Name;
        // Wrapping each call in a function of the message alone lets checks with different
        // parameters share one table.
        std::function<bool(std::string&)> Check;
        bool Ok;
        // A null message means that the wording is left open and only some text is required.
        const char* Message;
    } cases[] = {
        {"no icon", [&](std::string& m) { return s.VerifyIcon(std::nullopt, m); }, false,
         "Please copy this game's Icon in Assets/_Meta/Icon"},
        {"blank icon", [&](std::string& m) { return s.VerifyIcon("IconBlank", m); }, false,
         "Please delete Blank file and copy this game's Icon in Assets/_Meta/Icon"},
        {"lower-case blank icon", [&](std::string& m) { return s.VerifyIcon("blank", m); }, true, ""},
        {"icon", [&](std::string& m) { return s.VerifyIcon("SlapDuelIcon", m); }, true, ""},
        {"empty statement", [&](std::string& m) { return s.VerifyStatements("", m); }, false,
         "Promo text statement cannot be empty !"},
        {"missing statement", [&](std::string& m) { return s.VerifyStatements(std::nullopt, m); }, true, ""},
        {"empty Apple ID", [&](std::string& m) { return s.ValidateAppleID("", m); }, false, nullptr},
        {"missing Apple ID", [&](std::string& m) { return s.ValidateAppleID(std::nullopt, m); }, true, ""},
        {"no interstitials", [&](std::string& m) { return s.VerifyInterstitialAds({}, m); }, false,
         "Please copy this game's Interstitial Ads in Assets/_Meta/Interstitial"},
        {"blank interstitial",
         [&](std::string& m) {
             // One slot named Blank is enough to fail, even next to a real ad.
             return s.VerifyInterstitialAds(Slots{"Ad1", "Blank"}, m);
         },
         false,
         "Please delete Blank files and copy this game's Interstitial Ads in Assets/_Meta/Interstitial"},
        {"empty interstitial slot",
         [&](std::string& m) {
             // An empty slot is accepted for interstitials, where the name is what counts; the
             // video check below treats the same case as a failure.
             return s.VerifyInterstitialAds(Slots{std::nullopt, "Ad1"}, m);
         },
         true, ""},
        {"no videos", [&](std::string& m) { return s.VerifyVideoAds({}, m); }, false,
         "Please copy this game's Video in Assets/_Meta/Video"},
        {"empty video slot",
         [&](std::string& m) {
             // For videos it is the slot without a value that fails, although another slot is
             // filled.
             return s.VerifyVideoAds(Slots{"Trailer", std::nullopt}, m);
         },
         false, "Please delete Blank files and copy this game's Video in Assets/_Meta/Video"},
        {"videos named Blank",
         [&](std::string& m) {
             // The name Blank means nothing to the video check, unlike the interstitial one. Code
             // that merges the two checks would change one of these results.
             return s.VerifyVideoAds(Slots{"Blank", "Trailer"}, m);
         },
         true, ""},
    };
    for (const auto& c : cases) {
        std::string msg = "stale";
        EXPECT_EQ(c.Check(msg), c.Ok) << c.Name;
        if (c.Message)
            EXPECT_EQ(msg, c.Message) << c.Name;
        else
            EXPECT_FALSE(msg.empty()) << c.Name;
    }
}

TEST_F(LMCSettingsTest, CrossPromoIdCheck) {
    const LMCSettings s;
    // Duplicates are reported ahead of the forbidden zero, and the id named is the first in list
    // order that occurs again. So {5, 0, 7, 7, 5} reports 5, not 0 or 7, and {1, 2, 2, 1} reports
    // 1 although the pair of 2s is complete sooner. Two zeros count as a duplicate, while an empty
    // or absent list passes.
    struct Case {
        std::optional<std::vector<int>> Ids;
        bool Ok;
        const char* Message;
    } cases[] = {
        {std::vector<int>{5, 0, 7, 7, 5}, false, "CrossPromo ID: \"5\" is defined multiple times !"},
        {std::vector<int>{3, 4}, true, ""},
        {std::vector<int>{3, 0}, false, "CrossPromo ID: 0 is forbidden !"},
        {std::vector<int>{0, 0}, false, "CrossPromo ID: \"0\" is defined multiple times !"},
        {std::vector<int>{1, 2, 2, 1}, false, "CrossPromo ID: \"1\" is defined multiple times !"},
        {std::vector<int>{}, true, ""},
        {std::nullopt, true, ""},
    };
    for (const auto& c : cases) {
        std::string msg = "stale";
        EXPECT_EQ(s.VerifyCrossPromos(c.Ids, msg), c.Ok) << testing::PrintToString(c.Ids);
        EXPECT_EQ(msg, c.Message) << testing::PrintToString(c.Ids);
    }
}

} // namespace
