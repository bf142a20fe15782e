// The ads route serves the live files of the ads root with their exact type and length, and
// nothing else: no "..", no encoded tricks, no absolute paths, no symbolic link out.
#include "ServerProcess.h"

#include <gtest/gtest.h>

using namespace servertest;

namespace {

std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A raw request line, sent as is (clients would normalise these paths).
std::string RawGet(int port, const std::string& target) {
    httplib::Client c("127.0.0.1", port);
    auto res = c.Get(target.c_str());
    return res ? std::to_string(res->status) : "none";
}

} // namespace

TEST(AdFilesTest, LiveFilesAreServedWithTheirTypeAndLength) {
    Studio studio;
    ServerProcess server(studio.Db, studio.Ads);
    ASSERT_TRUE(server.Up()) << server.Stderr();
    auto client = server.Client();
    const auto demo = std::filesystem::path(SLAPDUEL_SOURCE_DIR) / "resources/demo/files";
    for (auto [link, type] : std::vector<std::pair<std::string, std::string>>{
             {"1022/pillowbrawl_icon_v1.png", "image/png"},
             {"1022/pillowbrawl_interstitial_v1.jpg", "image/jpeg"},
             {"1024/noodletower_video_v1.mp4", "video/mp4"}}) {
        auto res = client->Get(("/tamselads/ads/" + link).c_str());
        ASSERT_TRUE(res) << link;
        EXPECT_EQ(res->status, 200) << link;
        EXPECT_EQ(res->get_header_value("Content-Type"), type) << link;
        const std::string expected = Slurp(demo / link);
        EXPECT_EQ(res->get_header_value("Content-Length"), std::to_string(expected.size())) << link;
        EXPECT_TRUE(res->body == expected) << link;
    }
}

TEST(AdFilesTest, PathTricksAndStrayFilesAre404) {
    Studio studio;
    const auto ads = std::filesystem::path(studio.Ads);
    // A file outside the root, a stray file inside it, and symbolic links planted in the root:
    // one in place of a listed file, one as a whole project folder.
    std::ofstream(studio.Dir.File("secret.png")) << "\x89PNG\r\n\x1a\nsecret";
    std::ofstream(ads / "1022" / "stray_v1.png") << "\x89PNG\r\n\x1a\nstray";
    std::filesystem::remove(ads / "1024" / "noodletower_icon_v1.png");
    std::filesystem::create_symlink(studio.Dir.File("secret.png"), ads / "1024" / "noodletower_icon_v1.png");
    std::filesystem::create_directories(studio.Dir.Path / "elsewhere");
    std::filesystem::copy_file(ads / "1022" / "pillowbrawl_icon_v1.png",
                               studio.Dir.Path / "elsewhere" / "goatkart_icon_v1.png");
    std::filesystem::rename(ads / "1023", studio.Dir.Path / "moved1023");
    std::filesystem::create_directory_symlink(studio.Dir.Path / "elsewhere", ads / "1023");

    ServerProcess server(studio.Db, studio.Ads);
    ASSERT_TRUE(server.Up()) << server.Stderr();
    const std::vector<std::string> targets = {
        "/tamselads/ads/../studio.db",
        "/tamselads/ads/..%2fstudio.db",
        "/tamselads/ads/%2e%2e/studio.db",
        "/tamselads/ads/%2e%2e%2fsecret.png",
        "/tamselads/ads/1022/..%2f..%2fsecret.png",
        "/tamselads/ads/1022/%2e%2e/1024/noodletower_video_v1.mp4",
        "/tamselads/ads//etc/passwd",
        "/tamselads/ads/%2fetc%2fpasswd",
        "/tamselads/ads/" + studio.Dir.File("secret.png"),
        "/tamselads/ads/1022/stray_v1.png",              // in the folder, but never added
        "/tamselads/ads/1024/noodletower_icon_v1.png",   // a link in place of a listed file
        "/tamselads/ads/1023/goatkart_icon_v1.png",      // a linked project folder
        "/tamselads/ads/1022/pillowbrawl_icon_v1.PNG",
        "/tamselads/ads/1022/pillowbrawl_icon_v1.png%00.txt",
        "/tamselads/ads/1022/",
        "/tamselads/ads/",
        "/tamselads/ads/01022/pillowbrawl_icon_v1.png",
        "/tamselads/ads/1022/pillowbrawl_icon_v1.png/",
        "/tamselads/ads/1022/.pillowbrawl_icon_v1.png.part",
    };
    for (const auto& t : targets) {
        httplib::Client c("127.0.0.1", server.Port);
        auto res = c.Get(t.c_str());
        ASSERT_TRUE(res) << t;
        EXPECT_EQ(res->status, 404) << t;
        EXPECT_EQ(res->body, "not found\n") << t;
    }
    // The listed, real files still come through.
    EXPECT_EQ(RawGet(server.Port, "/tamselads/ads/1022/pillowbrawl_icon_v1.png"), "200");
    EXPECT_EQ(RawGet(server.Port, "/tamselads/ads/1024/noodletower_video_v1.mp4"), "200");
}

TEST(AdFilesTest, RemovedFilesLeaveTheListAndTheRouteAndTheirNamesStayTaken) {
    Studio studio;
    auto rm = Admin(studio.Db, studio.Ads, {"file", "remove", "--project", "1022", "--name", "pillowbrawl_video_v1.mp4"});
    ASSERT_EQ(rm.ExitCode, 0) << rm.Err;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(studio.Ads) / "1022" / "pillowbrawl_video_v1.mp4"));
    ServerProcess server(studio.Db, studio.Ads);
    ASSERT_TRUE(server.Up());
    auto client = server.Client();
    auto res = client->Get("/tamselads/ads/1022/pillowbrawl_video_v1.mp4");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
    httplib::Params list{{"ProjectId1", "1022"}, {"Signature", kSignature}, {"Platform", "Google"}, {"Count", "1"}};
    res = client->Post("/tamselads/scripts/fetchcpadurl.php", list);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body.find("video"), std::string::npos) << res->body;
    EXPECT_NE(res->body.find("pillowbrawl_icon_v1.png"), std::string::npos) << res->body;
    // New content takes a new name: the old one is refused even though the file is gone.
    auto again = Admin(studio.Db, studio.Ads,
                       {"file", "add", "--project", "1022", "--kind", "video", "--from",
                        std::string(SLAPDUEL_SOURCE_DIR) + "/resources/demo/files/1022/pillowbrawl_video_v1.mp4"});
    EXPECT_EQ(again.ExitCode, 1);
    EXPECT_NE(again.Err.find("new content takes a new name"), std::string::npos) << again.Err;
}
