// The admin tool: the studio's whole set-up without SQL, and the content rules that keep
// answers readable by the game.
#include "ServerProcess.h"

#include <gtest/gtest.h>
#include <regex>

using namespace servertest;

namespace {
// The path ends in a slash, so a test adds a project folder and file name to it by plain
// concatenation, as in kDemoFiles + "1022/pillowbrawl_icon_v1.png".
const std::string kDemoFiles = std::string(SLAPDUEL_SOURCE_DIR) + "/resources/demo/files/";
}

// Each row is the tool's complete argument list, starting at "admin" or "serve", so it goes
// through RunServerCommand and not through Admin, which takes the two paths separately. Exit code
// 2 marks a command line that cannot be understood; a well-formed command whose content is refused
// exits with 1, as the last test of the file expects.
TEST(AdminTest, BadArgumentsGiveUsageAndExitTwo) {
    TempDir dir;
    const std::string db = dir.File("a.db");
    // Each row spoils one thing, so a failure points at one rule: an id that is no number, a brand
    // in the wrong case ("emberlynx" beside the accepted "Emberlynx"), a kind or region that does
    // not exist, an unknown flag, a missing option or subcommand. The empty row is the tool
    // started with no arguments.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"admin", "--db", db},
        {"admin", "--db", db, "project"},
        {"admin", "--db", db, "project", "add", "--id", "abc", "--developer", "1", "--name", "X", "--brand",
         "Emberlynx", "--category", "Casual"},
        {"admin", "--db", db, "project", "add", "--id", "5", "--developer", "1", "--name", "X", "--brand", "emberlynx",
         "--category", "Casual"},
        {"admin", "--db", db, "developer", "add"},
        {"admin", "--db", db, "file", "add", "--project", "1", "--kind", "banner", "--from", db},
        {"admin", "--db", db, "developer", "list", "--colour"},
        {"serve", "--ads-root", dir.File(".")},
        {"serve", "--db", db, "--ads-root", dir.File("."), "--region", "mars"},
        {"launch"},
    };
    for (const auto& args : cases) {
        auto r = RunServerCommand(args);
        std::string joined;
        for (const auto& a : args)
            joined += a + " ";
        EXPECT_EQ(r.ExitCode, 2) << joined << "\n" << r.Err;
        // Both output streams are searched together, so the test does not care which of them the
        // usage text is printed on.
        EXPECT_NE((r.Out + r.Err).find("Usage:"), std::string::npos) << joined << "\n" << r.Out << r.Err;
    }
}

// From an empty file to a project the game can fetch, through the admin tool alone.
TEST(AdminTest, TheStudioIsSetUpWithoutSql) {
    // This test takes a bare directory instead of a Studio. The developer added first must
    // therefore get id 1, which the steps below pass as --developer.
    TempDir dir;
    const std::string db = dir.File("s.db"), ads = dir.File("ads");
    // Only the ads root is made here. The folder "2002" below it has to come from the "file add"
    // steps.
    std::filesystem::create_directories(ads);
    auto dev = Admin(db, "", {"developer", "add", "--name", "Vexmoor Games"});
    ASSERT_EQ(dev.ExitCode, 0) << dev.Err;
    std::smatch m;
    // The signature is 40 lowercase hex digits, and this output is the one place the test can get
    // it from. Without it no request below could be accepted, so a mismatch ends the test.
    ASSERT_TRUE(std::regex_search(dev.Out, m, std::regex("signature \\(shown only now\\): ([0-9a-f]{40})"))) << dev.Out;
    const std::string signature = m[1];
    auto list = Admin(db, "", {"developer", "list"});
    // The listing is compared whole: the id, a tab, the name and a newline.
    EXPECT_EQ(list.Out, "1\tVexmoor Games\n");
    EXPECT_EQ(list.Out.find(signature), std::string::npos) << "the signature is shown once, then never again";

    // The order matters, since a project has to exist before its platform, key, texts and files
    // can be added. Project 2001 plays the game that asks; 2002 shares its brand and category and
    // gets a store link, a text, an icon and an interstitial, so that there is something to
    // promote to 2001.
    const std::vector<std::vector<std::string>> steps = {
        {"project", "add", "--id", "2001", "--developer", "1", "--name", "Tile Drop", "--brand", "Vexmoor", "--category",
         "Puzzle", "--show-cross-promo", "true"},
        {"project", "set", "--id", "2001", "--test-ads", "true", "--campaign-type", "1"},
        {"platform", "set", "--project", "2001", "--platform", "Amazon", "--store-link",
         "https://www.amazon.com/gp/mas/dl/android?p=com.vexmoor.tiledrop"},
        {"placements", "set", "--project", "2001", "--row", "MainMenu:Both:1", "--row", "LevelFailed:CrossPromo:0"},
        {"key", "set", "--project", "2001", "--platform", "Amazon", "--key", "amzkey2001"},
        {"promo", "add", "--project", "2001", "--text", "Drop the tiles, win the day."},
        {"project", "add", "--id", "2002", "--developer", "1", "--name", "Tile Drop 2", "--brand", "Vexmoor",
         "--category", "Puzzle"},
        {"platform", "set", "--project", "2002", "--platform", "Amazon", "--store-link",
         "https://www.amazon.com/gp/mas/dl/android?p=com.vexmoor.tiledrop2"},
        {"promo", "add", "--project", "2002", "--text", "More tiles!"},
        {"file", "add", "--project", "2002", "--kind", "icon", "--from", kDemoFiles + "1022/pillowbrawl_icon_v1.png",
         "--name", "tiledrop2_icon_a.png"},
        {"file", "add", "--project", "2002", "--kind", "interstitial", "--from",
         kDemoFiles + "1022/pillowbrawl_interstitial_v1.jpg", "--name", "tiledrop2_full_a.jpg"},
    };
    for (const auto& s : steps) {
        auto r = Admin(db, ads, s);
        // Later steps build on earlier ones, so the first refusal ends the test instead of causing
        // a row of misleading failures.
        ASSERT_EQ(r.ExitCode, 0) << s[0] << " " << s[1] << ": " << r.Err;
    }
    // The file lies under its project's id and carries the name given with --name, not the name of
    // the file it was copied from.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(ads) / "2002" / "tiledrop2_icon_a.png"));
    auto shown = Admin(db, "", {"project", "show", "--id", "2001"});
    EXPECT_NE(shown.Out.find("placement MainMenu:Both:1"), std::string::npos) << shown.Out;

    ServerProcess server(db, ads);
    ASSERT_TRUE(server.Up());
    auto client = server.Client();
    httplib::Params id{{"ProjectId", "2001"}, {"Signature", signature}, {"Version", "2"}, {"Platform", "Amazon"}};
    auto res = client->Post("/lmc/fetchproject.php", id);
    ASSERT_TRUE(res);
    // The body is compared as text, so the order of the fields counts too. TestAds and
    // CampaignType come from "project set" and ShowCrossPromo from "project add"; no step sets
    // ShowAds, EnableLog or CampaignOverride, so their values here are the defaults.
    EXPECT_EQ(res->body,
              R"({"TestAds":true,"ShowAds":true,"ShowCrossPromo":true,"EnableLog":false,"CampaignType":1,"CampaignOverride":0})");
    res = client->Post("/lmc/fetchadplacements.php", httplib::Params{{"ProjectId", "2001"}, {"Signature", signature}, {"Platform", "Amazon"}});
    ASSERT_TRUE(res);
    // Each --row is split at its colons and the rows keep the order they were given in:
    // "LevelFailed:CrossPromo:0" comes second, with Use as a number and not as text.
    EXPECT_EQ(res->body, R"({"Data":[{"Placement":"MainMenu","PlacementType":"Both","Use":1},)"
                         R"({"Placement":"LevelFailed","PlacementType":"CrossPromo","Use":0}]})");
    res = client->Post("/tamselads/scripts/fetchcpproject.php",
                       httplib::Params{{"ProjectId", "2001"}, {"Signature", signature}, {"Platform", "Amazon"},
                                       {"Brand", "Vexmoor"}, {"Category", "Puzzle"}});
    ASSERT_TRUE(res);
    // The answer is two JSON documents parted by a newline, first the projects and then their
    // texts, so it cannot be parsed as one. Project 2001 matches the brand and category as well
    // but is not offered to itself.
    EXPECT_EQ(res->body, "{\"Data\":[{\"Id\":2002}]}\n{\"Data\":[{\"Project\":2002,\"PromoMessage\":\"More tiles!\"}]}");
    // The demo game's signature belongs to nobody here.
    res = client->Post("/lmc/fetchproject.php",
                       httplib::Params{{"ProjectId", "2001"}, {"Signature", kSignature}, {"Version", "2"}, {"Platform", "Amazon"}});
    ASSERT_TRUE(res);
    // The same project, version and platform were answered above with the studio's own signature,
    // so only the signature can be the cause of this refusal.
    EXPECT_EQ(res->body, "Sorry: invalid signature");
}

// All rows run against one seeded studio, one after another. That works because a refused command
// leaves nothing behind, which the counts at the end confirm.
TEST(AdminTest, ContentThatWouldBreakTheGameIsRefusedWhenAdded) {
    Studio studio;
    const std::string jpg = kDemoFiles + "1022/pillowbrawl_interstitial_v1.jpg";
    const std::string png = kDemoFiles + "1022/pillowbrawl_icon_v1.png";
    const std::string mp4 = kDemoFiles + "1022/pillowbrawl_video_v1.mp4";
    // The name says PNG while the content is HTML, so only a check of the bytes themselves can
    // refuse it.
    const std::string fake = studio.Dir.File("fake.png");
    std::ofstream(fake) << "<html>not an image</html>";
    // Reason is a piece of the error text, so a row passes only if it is refused for the rule it
    // is meant to test and not for some other one.
    struct Case {
        std::vector<std::string> Args;
        std::string Reason;
    };
    const std::vector<Case> cases = {
        {{"promo", "add", "--project", "1022", "--text", "Never FAILED a level!"}, "contains \"failed\""},
        {{"promo", "add", "--project", "1022", "--text", "Sorry, you'll love it"}, "contains \"sorry\""},
        {{"promo", "add", "--project", "1022", "--text", "Invalidate your fears"}, "contains \"invalid\""},
        {{"promo", "add", "--project", "1022", "--text", "Two lines\nof text"}, "control character"},
        {{"promo", "add", "--project", "1022", "--text", "No Promo Message Synced"}, "nothing to promote"},
        {{"promo", "add", "--project", "1022", "--text", ""}, "is empty"},
        {{"project", "set", "--id", "1022", "--name", "Pillow: Brawl"}, "contains \":\""},
        {{"project", "set", "--id", "1022", "--name", "Mismatch Mania"}, "contains \"mismatch\""},
        {{"platform", "set", "--project", "1022", "--platform", "Google", "--store-link",
          "http://play.google.com/store/apps/details?id=x"},
         "starts with https://play.google.com/"},
        {{"platform", "set", "--project", "1022", "--platform", "Apple", "--store-link",
          "https://play.google.com/store/apps/details?id=x"},
         "starts with https://apps.apple.com/"},
        {{"platform", "set", "--project", "1022", "--platform", "Google", "--store-link",
          "https://play.google.com.evil.example/x"},
         "starts with https://play.google.com/"},
        {{"key", "set", "--project", "1022", "--platform", "Google", "--key", "key with blanks"}, "blank"},
        {{"key", "set", "--project", "1022", "--platform", "Google", "--key", "mismatchkey"}, "contains \"mismatch\""},
        {{"placements", "set", "--project", "1022", "--row", "mainmenu:Network:1"}, "unknown placement"},
        {{"placements", "set", "--project", "1022", "--row", "MainMenu:Network:2"}, "use is 0 or 1"},
        {{"file", "add", "--project", "1022", "--kind", "icon", "--from", png, "--name", "../escape.png"},
         "a file name is 1 to 64"},
        {{"file", "add", "--project", "1022", "--kind", "icon", "--from", png, "--name", "failed_icon.png"},
         "contains \"failed\""},
        {{"file", "add", "--project", "1022", "--kind", "icon", "--from", png, "--name", "icon2.jpg"},
         "bytes are png but its name says .jpg"},
        {{"file", "add", "--project", "1022", "--kind", "icon", "--from", fake}, "not a PNG, JPEG, MP4 or WebM"},
        {{"file", "add", "--project", "1022", "--kind", "video", "--from", jpg, "--name", "clip2.jpg"},
         "a video is an .mp4 or .webm file"},
        {{"file", "add", "--project", "1022", "--kind", "interstitial", "--from", mp4, "--name", "full2.mp4"},
         "an icon or interstitial is a .png or .jpg image"},
        {{"file", "add", "--project", "1022", "--kind", "icon", "--from", png}, "new content takes a new name"},
        {{"file", "add", "--project", "4040", "--kind", "icon", "--from", png}, "no project 4040"},
        {{"project", "add", "--id", "1022", "--developer", "1", "--name", "Again", "--brand", "Emberlynx", "--category",
          "Casual"},
         "exists already"},
        {{"developer", "add", "--name", "Copycat", "--signature", kSignature}, "belongs to another developer"},
        {{"developer", "remove", "--id", "1"}, "still owns projects"},
    };
    for (const auto& c : cases) {
        auto r = Admin(studio.Db, studio.Ads, c.Args);
        EXPECT_EQ(r.ExitCode, 1) << c.Args[0] << " " << c.Args[1] << " " << c.Args.back() << ": " << r.Out << r.Err;
        EXPECT_NE(r.Err.find(c.Reason), std::string::npos) << c.Args.back() << ": " << r.Err;
    }
    // Nothing of it reached the store.
    auto texts = Admin(studio.Db, "", {"promo", "list", "--project", "1022"});
    // The list prints one line per text, so counting newlines counts texts. Two is what the seeded
    // project holds, and any refused text that got in would raise it.
    EXPECT_EQ(std::count(texts.Out.begin(), texts.Out.end(), '\n'), 2) << texts.Out;
    auto files = Admin(studio.Db, "", {"file", "list", "--project", "1022"});
    EXPECT_EQ(std::count(files.Out.begin(), files.Out.end(), '\n'), 3) << files.Out;
    // The disk is checked as well as the store. The row with this name offered PNG bytes as a
    // .jpg, and its refusal must not leave a copy in the ads folder.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(studio.Ads) / "1022" / "icon2.jpg"));
}
