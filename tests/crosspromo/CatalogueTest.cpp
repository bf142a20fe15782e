// The house-ad catalogue and cache at start-up, against a server of the test's own that can
// answer anything, hostile answers included.
#include "crosspromo/HouseAdRun.h"
#include "crosspromo/HouseAdTestServer.h"

#include "engine/app/Application.h"
#include "game/crosspromo/TamselAdsIcon.h"
#include "game/config/SharedUtils.h"

#include <filesystem>
#include <map>

using namespace crosspromotest;
using Halcyra::Shared::SharedUtils;
using testsupport::HouseAdTestServer;
namespace fs = std::filesystem;

namespace {

// The source directory comes in as a string literal at compile time and is joined to the rest, so
// the demo images are found whatever directory the tests are started from.
const std::string Demo = SLAPDUEL_SOURCE_DIR "/resources/demo/files/";
const std::string Project = "/tamselads/scripts/fetchcpproject.php";
const std::string AdFiles = "/tamselads/scripts/fetchcpadurl.php";
// Prefix of the download paths: an entry's FileLink is appended to it, as in
// /tamselads/ads/1022/clip.mp4. Counting requests by this prefix separates file downloads from the
// two script calls.
const std::string Files = "/tamselads/ads/";

// Pieces the JSON together without escaping, so the arguments must hold no quotes or backslashes.
// In these tests type 1 goes with icons, 2 with full-screen images and 4 with videos.
std::string Entry(const std::string& name, int project, int type, const std::string& link,
                  const std::string& store = "https://play.google.com/store/apps/details?id=com.emberlynx.pillowbrawl") {
    return R"({"Name":")" + name + R"(","Project":)" + std::to_string(project) + R"(,"AdType":)" + std::to_string(type) +
           R"(,"FileLink":")" + link + R"(","DownloadLink":")" + store + R"("})";
}

std::string Catalogue(const std::vector<std::string>& entries) {
    std::string out = R"({"Data":[)";
    // The comma goes before each entry but the first, so an empty list gives {"Data":[]}, which is
    // still valid JSON.
    for (std::size_t i = 0; i < entries.size(); ++i) out += (i ? "," : "") + entries[i];
    return out + "]}";
}

// Serves project 1022 of the demo: an icon and a full-screen image (and what a test adds).
void ServePillowBrawl(HouseAdTestServer& server, std::vector<std::string> extra = {}) {
    // The answer is two JSON documents on separate lines: the first names the promoted projects,
    // the second holds their promotion messages. The tests below show that one line alone is not
    // enough.
    server.Ok(Project, R"({"Data":[{"Id":1022}]})" "\n" R"({"Data":[{"Project":1022,"PromoMessage":"Feathers will fly!"}]})");
    std::vector<std::string> entries{Entry("Pillow Brawl", 1022, 1, "1022/pillowbrawl_icon_v1.png"),
                                     Entry("Pillow Brawl", 1022, 2, "1022/pillowbrawl_interstitial_v1.jpg")};
    // Extra entries follow the icon and the image, so the project stays complete whatever a test
    // adds.
    entries.insert(entries.end(), extra.begin(), extra.end());
    server.Ok(AdFiles, Catalogue(entries));
    server.Ok(Files + "1022/pillowbrawl_icon_v1.png", testsupport::ReadFile(Demo + "1022/pillowbrawl_icon_v1.png"), "image/png");
    server.Ok(Files + "1022/pillowbrawl_interstitial_v1.jpg",
              testsupport::ReadFile(Demo + "1022/pillowbrawl_interstitial_v1.jpg"), "image/jpeg");
}

// Splits the form but leaves percent escapes as they are, so a test can check the encoding itself.
// If a name appears twice, the last value wins.
std::map<std::string, std::string> Decode(const std::string& form) {
    std::map<std::string, std::string> out;
    std::size_t at = 0;
    // The <= lets an empty form, or one ending in '&', yield one field with an empty name, so a
    // stray separator shows up in the result. For "a=1" the position moves to 4, past the size of
    // 3, and the loop ends.
    while (at <= form.size()) {
        auto end = form.find('&', at);
        if (end == std::string::npos) end = form.size();
        const auto pair = form.substr(at, end - at);
        const auto eq = pair.find('=');
        out[pair.substr(0, eq)] = eq == std::string::npos ? "" : pair.substr(eq + 1);
        at = end + 1;
    }
    return out;
}

// Keeps the names in the order they were sent, which the sorted map from Decode cannot show. It
// expects an '=' in each field: in "ProjectId1=1022&Count=1" the first name ends at 10 and the
// next field starts at 16.
std::vector<std::string> Names(const std::string& form) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < form.size()) {
        auto end = form.find('&', at);
        if (end == std::string::npos) end = form.size();
        out.push_back(form.substr(at, form.find('=', at) - at));
        at = end + 1;
    }
    return out;
}

// Every file under `root` with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
    std::map<std::string, std::string> out;
    // By default the iterator does not descend into linked directories, so what lies behind a link
    // is not listed as part of this tree.
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const auto rel = fs::relative(it->path(), root).string();
        // Tested first because is_regular_file follows links: a link to a file would otherwise be
        // recorded by its target's bytes and could not be told from a copy.
        if (it->is_symlink()) out[rel] = "-> " + fs::read_symlink(it->path()).string();
        else if (it->is_regular_file()) out[rel] = testsupport::ReadFile(it->path().string());
        else out[rel] = "<dir>";
    }
    return out;
}

} // namespace

TEST(HouseAdCatalogue, BothRequestsCarryTheirFieldsInOrderAndTheCatalogueDownloadsOnce) {
    HouseAdTestServer server;
    ServePillowBrawl(server, {Entry("Pillow Brawl", 1022, 4, "1022/clip.mp4")});
    // The length is given because the text starts with zero bytes, at which a plain literal would
    // end: 4 bytes plus 21 characters make 25. The literal is split after \x18 because the
    // following f is a hex digit and would be read as part of the escape.
    server.Ok(Files + "1022/clip.mp4", std::string("\0\0\0\x18" "ftypisom and the rest", 25), "video/mp4");
    {
        HouseAdRun run;
        SharedUtils::ProjectID = 7;
        // Contains a space, '&' and '=', which would break the form apart if they were sent
        // unescaped.
        SharedUtils::Signature = "sig nature&=";
        auto& ads = run.Launch(server.Base());
        ASSERT_TRUE(ads.FetchCompleted);
        const auto requests = server.Requests();
        ASSERT_GE(requests.size(), 2u);
        EXPECT_EQ(requests[0].Method, "POST");
        EXPECT_EQ(requests[0].Path, Project);
        EXPECT_EQ(Names(requests[0].Body), (std::vector<std::string>{"ProjectId", "Signature", "Platform", "Brand", "Category"}));
        auto first = Decode(requests[0].Body);
        EXPECT_EQ(first["ProjectId"], "7");
        EXPECT_EQ(first["Signature"], "sig%20nature%26%3D");
        EXPECT_EQ(first["Platform"], "Google");
        EXPECT_EQ(requests[1].Path, AdFiles);
        // The second request numbers its project fields from 1 and sends how many there are, here
        // a single ProjectId1 with a Count of 1.
        EXPECT_EQ(Names(requests[1].Body), (std::vector<std::string>{"ProjectId1", "Signature", "Platform", "Count"}));
        auto second = Decode(requests[1].Body);
        EXPECT_EQ(second["ProjectId1"], "1022");
        EXPECT_EQ(second["Count"], "1");
        // One sentence for the one project; three files, the video kept with its project.
        ASSERT_EQ(ads.crossPromoData.size(), 1u);
        EXPECT_EQ(ads.crossPromoData[0].PromoMessage, std::vector<std::string>{"Feathers will fly!"});
        EXPECT_EQ(ads.crossPromoURLs.size(), 3u);
        EXPECT_EQ(server.CountPrefix(Files), 3);
        for (const char* f : {"1022/pillowbrawl_icon_v1.png", "1022/pillowbrawl_interstitial_v1.jpg", "1022/clip.mp4"})
            EXPECT_TRUE(fs::is_regular_file(run.Data.Path / f)) << f;
        // A download is written under the .part name first; none may remain once the file is
        // complete.
        EXPECT_FALSE(fs::exists(run.Data.Path / "1022/clip.mp4.part"));

        // The next launch on the same data directory fetches the catalogue and no file.
        auto& again = [&]() -> TamselAds& {
            // The first launch's object is switched off before the second launch, so two of them
            // are not active at once on the same data directory.
            run.Ads->gameObject()->SetActive(false);
            return run.Launch(server.Base());
        }();
        EXPECT_TRUE(again.FetchCompleted);
        // Still three downloads after two launches, since the files on disk are reused. The
        // project list is asked for again each time, hence two requests there.
        EXPECT_EQ(server.CountPrefix(Files), 3);
        EXPECT_EQ(server.CountPrefix(Project), 2);
    }
}

TEST(HouseAdCatalogue, ProjectAnswersThatPromoteNothingStopBeforeTheSecondRequest) {
    // Requests is the total the server may see. It stays below two in each case because the second
    // call, which fetches the list of files, must not be made.
    struct Case {
        const char* Why;
        int ProjectId;
        std::string Answer;
        int Requests;
    } cases[] = {
        {"no project number yet", -1, "{}", 0},
        {"nothing to promote", 1021, "No Promo Message Synced", 1},
        {"an error answer", 1021, "Sorry: invalid signature", 1},
        {"one line only", 1021, R"({"Data":[{"Id":1022}]})", 1},
    };
    // A server and a run of its own for each case keep the request count from carrying over.
    for (const auto& c : cases) {
        HouseAdTestServer server;
        server.Ok(Project, c.Answer);
        HouseAdRun run;
        SharedUtils::ProjectID = c.ProjectId;
        SharedUtils::EnableLogs = true;
        engine::Log::StartCapture();
        auto& ads = run.Launch(server.Base());
        const auto lines = engine::Log::StopCapture();
        EXPECT_FALSE(ads.FetchCompleted) << c.Why;
        EXPECT_EQ(static_cast<int>(server.Requests().size()), c.Requests) << c.Why;
        if (c.ProjectId == -1) {
            EXPECT_EQ(CountLines(lines, "Coinvale: Project Id Not Created. Sync Project First"), 1) << c.Why;
        }
    }
}

TEST(HouseAdCatalogue, AProjectWithoutAnIconOrAnImageIsDroppedAndStaleFoldersGo) {
    HouseAdTestServer server;
    // Two projects, an empty message list, and Windows line endings with one at the very end: the
    // split into lines has to cope with all of it.
    server.Ok(Project, "{\"Data\":[{\"Id\":1022},{\"Id\":1030}]}\r\n{\"Data\":[]}\r\n");
    // Project 1030 has an icon and a video but no image, and its entries sit between those of
    // 1022. Dropping it must therefore go by project number and not by position in the list.
    server.Ok(AdFiles, Catalogue({Entry("Pillow Brawl", 1022, 1, "1022/pillowbrawl_icon_v1.png"),
                                  Entry("Icon Only", 1030, 1, "1030/a.png"), Entry("Icon Only", 1030, 4, "1030/b.mp4"),
                                  Entry("Pillow Brawl", 1022, 2, "1022/pillowbrawl_interstitial_v1.jpg")}));
    server.Ok(Files + "1022/pillowbrawl_icon_v1.png", testsupport::ReadFile(Demo + "1022/pillowbrawl_icon_v1.png"));
    server.Ok(Files + "1022/pillowbrawl_interstitial_v1.jpg", testsupport::ReadFile(Demo + "1022/pillowbrawl_interstitial_v1.jpg"));
    HouseAdRun run;
    SharedUtils::ProjectID = 1021;
    SharedUtils::EnableLogs = true;
    // A project no longer promoted, folders that only look like one, and one that points away.
    const auto& d = run.Data.Path;
    const testsupport::TempDir outside;
    outside.Write("keep.png", "precious");
    // Only 12 and 1030 may go: one is no longer promoted, the other was dropped for lack of an
    // image. The rest are not plain positive int numbers: 007 has leading zeros, and 2147483648 is
    // one above the largest 32-bit int.
    for (const char* dir : {"12/old", "1030", "007", "0", "Halcyra", "2147483648"}) fs::create_directories(d / dir);
    run.Data.Write("12/old/a.png", "old");
    run.Data.Write("13", "a file named like a project");
    // The name looks like a stale project, but it is a link. Neither the link nor the file behind
    // it may be touched when old folders are removed.
    fs::create_directory_symlink(outside.Path, d / "99");
    engine::Log::StartCapture();
    auto& ads = run.Launch(server.Base());
    const auto lines = engine::Log::StopCapture();
    ASSERT_TRUE(ads.FetchCompleted);
    EXPECT_EQ(ads.crossPromoURLs.size(), 2u);
    EXPECT_EQ(CountLines(lines, "Coinvale: Interstitial Ad Hasn't Been Synced"), 2);
    // The incomplete project is dropped before any download starts, so none of its files is even
    // requested.
    EXPECT_EQ(server.CountPrefix(Files + "1030/"), 0);
    EXPECT_FALSE(fs::exists(d / "12"));
    EXPECT_FALSE(fs::exists(d / "1030"));
    for (const char* kept : {"007", "0", "Halcyra", "2147483648", "13"}) EXPECT_TRUE(fs::exists(d / kept)) << kept;
    EXPECT_TRUE(fs::is_symlink(d / "99"));
    EXPECT_EQ(testsupport::ReadFile(outside.File("keep.png")), "precious");
}

TEST(HouseAdCatalogue, HostileAnswersLeaveTheDataDirectoryAsItWas) {
    // A 30000 x 30000 PNG header on a tiny body, refused before a pixel of it is decoded.
    std::string hugePng("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x75\x30\0\0\x75\x30\x08\x06\0\0\0", 29);
    const std::string html = "<html><body>Sorry, we moved</body></html>";
    const std::string icon = testsupport::ReadFile(Demo + "1022/pillowbrawl_icon_v1.png");
    auto answer = [](const std::string& headers, const std::string& body) {
        return "HTTP/1.1 200 OK\r\n" + headers + "Connection: close\r\n\r\n" + body;
    };
    // Raw is the complete HTTP answer, and an empty one registers nothing for the link. Padding
    // stands for further body bytes: in the 100 MB case 16 real bytes and 104857584 of padding add
    // up to the announced 104857600.
    struct Case {
        const char* Why;
        std::string Link;
        std::string Raw; // the file's answer ("" for none)
        std::size_t Padding = 0;
    } cases[] = {
        {"the save file", "../SavedGame.json", ""},
        {"an absolute path", "/tmp/x.png", ""},
        {"out through the project folder", "1022/../../x.png", ""},
        {"the preferences", "1022/../Preferences.json", ""},
        {"a missing file", "1022/gone.png", ""},
        {"a page served as a PNG", "1022/page.png", answer("Content-Length: " + std::to_string(html.size()) + "\r\n", html)},
        {"a truncated body", "1022/short.png", answer("Content-Length: " + std::to_string(icon.size()) + "\r\n", icon.substr(0, 1000))},
        {"a body larger than announced", "1022/long.png", answer("Content-Length: 1000\r\n", icon)},
        {"no length at all", "1022/nolength.png", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + icon},
        {"a 100 MB body", "1022/huge.png", answer("Content-Length: 104857600\r\n", icon.substr(0, 16)), 104857600 - 16},
        {"a partial answer", "1022/partial.png", "HTTP/1.1 206 Partial Content\r\nContent-Length: " + std::to_string(icon.size()) + "\r\nConnection: close\r\n\r\n" + icon},
        {"a 30000 x 30000 header", "1022/huge_header.png", answer("Content-Length: 29\r\n", hugePng)},
    };
    for (const auto& c : cases) {
        HouseAdTestServer server;
        // The entry under test comes on top of a valid icon and image, so each case also shows
        // that one bad entry does not stop the fetch from completing.
        ServePillowBrawl(server, {Entry("Pillow Brawl", 1022, 1, c.Link)});
        if (!c.Raw.empty()) server.Answer(Files + c.Link, c.Raw, c.Padding);
        HouseAdRun run;
        SharedUtils::ProjectID = 1021;
        const auto& d = run.Data.Path;
        // A save, preferences and a file of another kind: nothing of them may change.
        run.Data.Write("SavedGame.json", "{\"save\":1}");
        run.Data.Write("Preferences.json", "{\"ConsentGiven\":1}");
        fs::create_directories(d / "1022");
        run.Data.Write("1022/notes.txt", "mine");
        fs::create_directories(d / "Logs");
        // Taken after the last file is set up and just before the launch, so any difference comes
        // from the fetch.
        const auto before = Snapshot(d);
        auto& ads = run.Launch(server.Base());
        EXPECT_TRUE(ads.FetchCompleted) << c.Why;
        auto after = Snapshot(d);
        // Indexing with a path that has vanished inserts an empty text, so a deleted file fails
        // the comparison just as a changed one does. The inserted names are all in the earlier
        // snapshot, so the loop below skips them.
        for (const auto& [path, bytes] : before) EXPECT_EQ(after[path], bytes) << c.Why << ": " << path;
        // Only whole, well-formed files of the catalogue were added.
        for (const auto& [path, bytes] : after) {
            if (before.count(path)) continue;
            EXPECT_TRUE(path == "1022/pillowbrawl_icon_v1.png" || path == "1022/pillowbrawl_interstitial_v1.jpg")
                << c.Why << ": " << path;
        }
        // Shows go on: a path that leaves its folder was dropped from the catalogue; a file that
        // was refused is reached by the rotation and shows nothing.
        const bool dropped = ads.crossPromoURLs.size() == 2;
        // With the entry dropped, the one good icon is shown four times. With it kept, the
        // rotation alternates between the good icon and the refused one, so only two of the four
        // calls put an icon up.
        for (int i = 0; i < 4; ++i) ads.ShowIcon();
        run.Eng().Frame();
        EXPECT_EQ(run.Eng().Services.Objects.FindObjectsOfType<Halcyra::TamselAds::TamselAdsIcon>().size(),
                  dropped ? 4u : 2u)
            << c.Why;
    }
}

TEST(HouseAdCatalogue, AFileThatCannotBeWrittenIsReportedAndThePassGoesOn) {
    HouseAdTestServer server;
    ServePillowBrawl(server);
    HouseAdRun run;
    SharedUtils::ProjectID = 1021;
    // A folder stands where the icon's file would go.
    fs::create_directories(run.Data.Path / "1022/pillowbrawl_icon_v1.png.part/x");
    fs::create_directories(run.Data.Path / "1022");
    engine::Log::StartCapture();
    // The folder at the icon's .part name is not empty, so it can neither be opened as a file nor
    // deleted by a simple remove. The icon fails, but the image that follows it must still arrive.
    auto& ads = run.Launch(server.Base());
    const auto lines = engine::Log::StopCapture();
    EXPECT_TRUE(ads.FetchCompleted);
    EXPECT_EQ(CountLines(lines, "cannot keep 1022/pillowbrawl_icon_v1.png"), 1);
    EXPECT_TRUE(fs::is_regular_file(run.Data.Path / "1022/pillowbrawl_interstitial_v1.jpg"));
}

TEST(HouseAdCatalogue, AHalfFileLeftByAKilledLaunchIsNeverTrusted) {
    // What a launch killed in the middle of writing leaves: the bytes so far under "<file>.part".
    HouseAdTestServer server;
    ServePillowBrawl(server);
    HouseAdRun run;
    SharedUtils::ProjectID = 1021;
    const std::string icon = testsupport::ReadFile(Demo + "1022/pillowbrawl_icon_v1.png");
    fs::create_directories(run.Data.Path / "1022");
    // The first half of the real bytes, so the start of the file looks right and only its length
    // gives it away.
    run.Data.Write("1022/pillowbrawl_icon_v1.png.part", icon.substr(0, icon.size() / 2));
    auto& ads = run.Launch(server.Base());
    ASSERT_TRUE(ads.FetchCompleted);
    EXPECT_EQ(server.CountPrefix(Files + "1022/pillowbrawl_icon_v1.png"), 1);
    // Equal to the served bytes, which shows that the download did not append to the old half;
    // that would have left a file one and a half times as long.
    EXPECT_EQ(testsupport::ReadFile(run.Data.File("1022/pillowbrawl_icon_v1.png")), icon);
    EXPECT_FALSE(fs::exists(run.Data.Path / "1022/pillowbrawl_icon_v1.png.part"));
}
