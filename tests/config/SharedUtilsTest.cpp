// Shared utilities: the sync ledger, store links, orientation, the consent flag and the
// "Data" wrapper of server answers.
#include "support/GameTestRun.h"

#include "engine/app/Application.h"
#include "engine/app/Engine.h"
#include "engine/storage/Preferences.h"
#include "game/config/JsonHelper.h"
#include "game/config/MediationData.h"
#include "game/config/SharedUtils.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Halcyra::Shared;
using testsupport::TempDir;

namespace {

// A resources folder inside a temporary project folder, so the ledger lands beside it.
class LedgerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(Project.File("resources"));
        // The resources path ends in a slash here, so GetSavePath() must find the folder above it
        // despite the trailing separator.
        engine::Application::SetPaths(Project.File("data"), Project.File("resources") + "/");
        engine::Log::SetConsole(false);
    }
    void TearDown() override {
        // The paths are shared by the whole process and must not keep pointing into this test's
        // temporary project.
        engine::Application::SetPaths({}, SLAPDUEL_SOURCE_DIR "/resources");
        engine::Log::SetConsole(true);
    }
    // Creates ProjectSettings on demand, since SetUp makes only the resources folder. A test may
    // call this again to replace the ledger's text.
    void WriteLedger(const std::string& text) {
        std::filesystem::create_directories(Project.File("ProjectSettings"));
        Project.Write("ProjectSettings/ProjectMeta.asset", text);
    }
    TempDir Project;
};

TEST_F(LedgerTest, LivesInProjectSettingsBesideTheDataDirectory) {
    EXPECT_EQ(SharedUtils::GetSavePath(), Project.File("ProjectSettings/ProjectMeta.asset"));
}

TEST_F(LedgerTest, NoLedgerMeansNothingIsSynced) {
    // No ledger file has been written, so there is no record to read; IsSynced then answers false
    // for either list instead of failing.
    EXPECT_FALSE(SharedUtils::GetMeta().has_value());
    EXPECT_FALSE(SharedUtils::IsSynced(SharedUtils::SyncTypes::Project, "Google", false));
    EXPECT_FALSE(SharedUtils::IsSynced(SharedUtils::SyncTypes::Interstitial, "Google", true));
}

TEST_F(LedgerTest, PresenceOfAMatchingEntryCounts) {
    WriteLedger(R"({"ProjectId":1021,"ProjectVersion":"1.0",
        "CheckList":[{"Platform":"Google","SyncType":"Project","IsSynced":false},
                     {"Platform":"Apple","SyncType":"Placements","IsSynced":true}],
        "AdCompleted":[{"Platform":"Google","SyncType":"Video","IsSynced":true,"SyncCounter":2,"FileName":["a.mp4"]}]})");
    using S = SharedUtils::SyncTypes;
    // The Interstitial flag selects the list: true searches AdCompleted, false searches CheckList.
    // Platform and type must both match, and the platform is case-sensitive, so "google" finds
    // nothing. The Video entry is found only with the flag set, as it stands in AdCompleted alone.
    struct Case {
        S Type;
        const char* Platform;
        bool Interstitial, Expected;
    } cases[] = {
        {S::Project, "Google", false, true}, // its own IsSynced false does not matter
        {S::Project, "google", false, false},
        {S::Project, "Google", true, false}, // only AdCompleted is looked at
        {S::Placements, "Apple", false, true},
        {S::Placements, "Google", false, false},
        {S::Video, "Google", true, true},
        {S::Video, "Google", false, false},
        {S::Icon, "Google", true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SharedUtils::IsSynced(c.Type, c.Platform, c.Interstitial), c.Expected)
            << ToString(c.Type) << " " << c.Platform << " " << c.Interstitial;
    auto meta = SharedUtils::GetMeta();
    // Ends the test before the optional is dereferenced below.
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->ProjectId, 1021);
    EXPECT_EQ((*meta->AdCompleted)[0].FileName, std::vector<std::string>{"a.mp4"});
}

TEST_F(LedgerTest, AbsentListsCountAsEmptyAndAnUnreadableLedgerAsAbsent) {
    // Valid JSON without either list is still a ledger: GetMeta() returns a value, and the
    // searches simply find no entry.
    WriteLedger(R"({"ProjectId":1,"ProjectVersion":"1"})");
    EXPECT_TRUE(SharedUtils::GetMeta().has_value());
    EXPECT_FALSE(SharedUtils::IsSynced(SharedUtils::SyncTypes::Project, "Google", false));
    EXPECT_FALSE(SharedUtils::IsSynced(SharedUtils::SyncTypes::Project, "Google", true));

    // The new text takes effect at once because GetMeta() reads the file again and keeps no
    // earlier result.
    WriteLedger("{\"CheckList\": [oops");
    engine::LogCapture log;
    EXPECT_FALSE(SharedUtils::GetMeta().has_value());
    EXPECT_TRUE(log.Contains("Sync ledger unreadable"));
}

TEST(StoreLinks, OpenAppURLByPlatform) {
    std::vector<std::string> opened;
    // The replacement opener records each link instead of handing it to the system, and returns
    // true as if it had been opened.
    engine::Application::SetURLOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    engine::Log::SetConsole(false);
    // Ids are percent-encoded when they go into a link: & becomes %26, = becomes %3D, a slash %2F
    // and a space %20, while dots and ~ stay as they are. A platform without a store link opens
    // nothing.
    struct Case {
        Platforms Platform;
        const char* Id;
        const char* Expected; // "" opens nothing
    } cases[] = {
        {Platforms::Google, "com.emberlynx.slapduel",
         "https://play.google.com/store/apps/details?id=com.emberlynx.slapduel"},
        {Platforms::Apple, "6450102100", "itms-apps://itunes.apple.com/app/id6450102100"},
        {Platforms::Amazon, "com.emberlynx.slapduel",
         "https://www.amazon.com/gp/mas/dl/android?p=com.emberlynx.slapduel"},
        {Platforms::UDP, "com.emberlynx.slapduel", ""},
        {static_cast<Platforms>(9), "x", ""},
        // An id from the server cannot add parameters or break out of the link.
        {Platforms::Google, "a.b&referrer=evil x",
         "https://play.google.com/store/apps/details?id=a.b%26referrer%3Devil%20x"},
        {Platforms::Apple, "1/../2?x#y~z", "itms-apps://itunes.apple.com/app/id1%2F..%2F2%3Fx%23y~z"},
    };
    for (const auto& c : cases) {
        opened.clear();
        // OpenAppURL takes only the id; which store it goes to depends on this shared value, so it
        // must be set first.
        SharedUtils::Platform = c.Platform;
        SharedUtils::OpenAppURL(c.Id);
        if (*c.Expected)
            EXPECT_EQ(opened, std::vector<std::string>{c.Expected}) << c.Id;
        else
            EXPECT_TRUE(opened.empty()) << c.Id;
    }
    SharedUtils::Platform = Platforms::Google;
    // The opener holds a reference to the local list, so it must be removed before the test
    // returns.
    engine::Application::SetURLOpener({});
    engine::Log::SetConsole(true);
}

TEST(Orientation, FollowsTheScreen) {
    using engine::ScreenOrientation;
    testsupport::GameTestRun run;
    auto& screen = run.Engine->Services.Screen;
    // With no orientation reported, the screen's proportions decide: 1280 by 720 is landscape, 720
    // by 1280 portrait.
    screen.Width = 1280, screen.Height = 720;
    EXPECT_EQ(SharedUtils::GameOrientation(), Orientation::Landscape);
    screen.Width = 720, screen.Height = 1280;
    EXPECT_EQ(SharedUtils::GameOrientation(), Orientation::Portrait);
    struct Case {
        ScreenOrientation Reported;
        Orientation Expected;
    } cases[] = {{ScreenOrientation::PortraitUpsideDown, Orientation::Portrait},
                 {ScreenOrientation::Portrait, Orientation::Portrait},
                 {ScreenOrientation::LandscapeRight, Orientation::Landscape},
                 {ScreenOrientation::AutoRotation, Orientation::Landscape},
                 {ScreenOrientation::Unknown, Orientation::Landscape}};
    // Once an orientation is reported, the size no longer counts. The screen is still 720 by 1280
    // here, yet AutoRotation and Unknown give Landscape.
    for (const auto& c : cases) {
        screen.Reported = c.Reported;
        EXPECT_EQ(SharedUtils::GameOrientation(), c.Expected) << static_cast<int>(c.Reported);
    }
}

TEST(Consent, OnlyOneMeansGiven) {
    testsupport::GameTestRun run;
    auto& prefs = engine::Preferences::Get();
    // Before any answer is stored, consent counts as not given.
    EXPECT_FALSE(SharedUtils::GDPRConsent());
    prefs.SetInt("ConsentGiven", 1);
    EXPECT_TRUE(SharedUtils::GDPRConsent());
    // The stored value must equal 1; being non-zero is not enough.
    prefs.SetInt("ConsentGiven", 2);
    EXPECT_FALSE(SharedUtils::GDPRConsent());
    prefs.SetInt("ConsentGiven", 0);
    EXPECT_FALSE(SharedUtils::GDPRConsent());
}

TEST(JsonHelperTest, ReadsAndWritesTheDataWrapper) {
    auto empty = JsonHelper::FromJson<MediationData>(R"({"Data":[]})");
    ASSERT_TRUE(empty);
    // An empty list is a successful read with no elements, whereas a failed read gives an empty
    // optional. Callers have to tell the two apart.
    EXPECT_TRUE(empty->empty());
    EXPECT_EQ(JsonHelper::ToJson(std::vector<MediationData>{}), R"({"Data":[]})");

    // Members the wrapper or the element does not know, here Status and Extra, are skipped and do
    // not make the read fail.
    auto keys = JsonHelper::FromJson<MediationData>(
        R"({"Status":"ok","Data":[{"MediationKey":"k1","Platform":"Google","Extra":1},{"MediationKey":"k2","Platform":"Apple"}]})");
    ASSERT_TRUE(keys);
    ASSERT_EQ(keys->size(), 2u);
    EXPECT_EQ((*keys)[1].MediationKey, "k2");
    EXPECT_EQ((*keys)[1].Platform, "Apple");

    const std::vector<MediationData> written{{"abc", "Google"}};
    // Comparing the exact text also fixes the member order and the compact form; passing true
    // below switches to an indent of four spaces.
    EXPECT_EQ(JsonHelper::ToJson(written), R"({"Data":[{"MediationKey":"abc","Platform":"Google"}]})");
    EXPECT_EQ(JsonHelper::ToJson(written, true),
              "{\n    \"Data\": [\n        {\n            \"MediationKey\": \"abc\",\n            "
              "\"Platform\": \"Google\"\n"
              "        }\n    ]\n}");

    std::string error;
    // The inputs fail at successive depths: no text, text that is not JSON, a list without the
    // wrapper, a wrapper without Data, Data that is not a list, and a key of the wrong type.
    for (const char* bad :
         {"", "Sorry", "[]", R"({"Other":[]})", R"({"Data":{}})", R"({"Data":[{"MediationKey":5}]})"}) {
        EXPECT_FALSE(JsonHelper::FromJson<MediationData>(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

} // namespace
