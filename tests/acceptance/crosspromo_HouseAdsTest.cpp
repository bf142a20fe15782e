// House ads in the whole game against the real server's demo studio: the catalogue is built
// and cached at start-up, only what this platform promotes is kept, a second launch requests
// no file, and a tap on a house ad opens the promoted game's store page.
#include "acceptance/StudioRun.h"

#include <filesystem>
#include <map>

using namespace acceptance;
namespace fs = std::filesystem;

namespace {

const char* CachedFiles[] = {"1022/pillowbrawl_icon_v1.png", "1022/pillowbrawl_interstitial_v1.jpg",
                             "1022/pillowbrawl_video_v1.mp4", "1024/noodletower_icon_v1.png",
                             "1024/noodletower_interstitial_v1.jpg", "1024/noodletower_video_v1.mp4"};

} // namespace

TEST(HouseAds, TheDemoCatalogueIsCachedOnceAndATapOpensTheStorePage) {
    DemoServer server;
    ASSERT_TRUE(server.Up()) << server.Serve->Stderr();
    testsupport::TempDir data;
    // A project no longer promoted, one built for another platform, and folders of other things.
    for (const char* dir : {"1099", "1023", "Halcyra", "0042"}) fs::create_directories(data.Path / dir);
    data.Write("1099/old_icon.png", "stale");
    data.Write("Halcyra/keep.txt", "mine");

    // The launch waits for its downloads to be through.
    const auto first = PlayAgainst(data, server.Url(), "40.0 quit\n" + AfterTheFetch);
    ASSERT_EQ(first.Run.ExitCode, 0) << first.Run.All();
    for (const char* f : CachedFiles) {
        ASSERT_TRUE(fs::is_regular_file(data.Path / f)) << f << "\n" << first.Log;
        EXPECT_EQ(testsupport::ReadFile(data.File(f)),
                  testsupport::ReadFile(std::string(SLAPDUEL_SOURCE_DIR "/resources/demo/files/") + f))
            << f;
    }
    EXPECT_FALSE(fs::exists(data.Path / "1099"));
    EXPECT_FALSE(fs::exists(data.Path / "1023"));
    EXPECT_EQ(testsupport::ReadFile(data.File("Halcyra/keep.txt")), "mine");
    EXPECT_TRUE(fs::exists(data.Path / "0042"));
    for (const auto& e : fs::recursive_directory_iterator(data.Path))
        EXPECT_EQ(e.path().string().find(".part"), std::string::npos) << e.path();

    // The server's files go away: a second launch that asked for any would say so.
    for (const auto& e : fs::directory_iterator(server.Studio.Ads)) fs::remove_all(e.path());
    // The menu may already show an icon (when the launch's fetch beat the menu to it), so the
    // script clears the icons and asks for exactly one before it taps it.
    const auto second = PlayAgainst(data, server.Url(),
                                    "30.0 send Fairhaul.HideCrosspromoIcon\n"
                                    "30.1 send TamselAds.ShowIcon\n"
                                    "30.5 tap \"IconAd (Landscape)/Tile\"\n"
                                    "32.0 quit\n" +
                                        AfterTheFetch);
    ASSERT_EQ(second.Run.ExitCode, 0) << second.Run.All();
    EXPECT_EQ(Count(second.Log, "not keeping"), 0) << second.Log;
    for (const char* f : CachedFiles) EXPECT_TRUE(fs::is_regular_file(data.Path / f)) << f;
    // The icon tapped is the last one shown, and its own store page opens.
    const std::string shown = "House ad displayed: ICON \"";
    const auto at = second.Log.rfind(shown);
    ASSERT_NE(at, std::string::npos) << second.Log;
    const std::string game = second.Log.substr(at + shown.size(), second.Log.find('"', at + shown.size()) - at - shown.size());
    const std::map<std::string, std::string> store = {
        {"Pillow Brawl", "https://play.google.com/store/apps/details?id=com.emberlynx.pillowbrawl"},
        {"Noodle Tower", "https://play.google.com/store/apps/details?id=com.vexmoor.noodletower"}};
    ASSERT_TRUE(store.count(game)) << game << "\n" << second.Log;
    EXPECT_EQ(Count(second.Log, "House ad tapped: ICON \"" + game + "\""), 1) << second.Log;
    EXPECT_EQ(Count(second.Log, "House ad tapped: ICON"), 1) << second.Log;
    EXPECT_EQ(Count(second.Log, "OpenURL: \"" + store.at(game) + "\""), 1) << second.Log;
}
