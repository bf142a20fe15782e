// The game killed with SIGKILL while a house-ad file is on its way: a loopback proxy in front
// of the demo server passes everything on but holds the first ad file after half its bytes,
// the test kills the game right then, and the next launch (straight to the server) fills the
// cache. No file is ever left torn under its own name, and no partial file is left behind.
#include "acceptance/StudioRun.h"
#include "support/KillWhen.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace acceptance;
using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

const char* CachedFiles[] = {"1022/pillowbrawl_icon_v1.png", "1022/pillowbrawl_interstitial_v1.jpg",
                             "1022/pillowbrawl_video_v1.mp4", "1024/noodletower_icon_v1.png",
                             "1024/noodletower_interstitial_v1.jpg", "1024/noodletower_video_v1.mp4"};

std::string ServedFile(const std::string& relative) {
    return testsupport::ReadFile(std::string(SLAPDUEL_SOURCE_DIR "/resources/demo/files/") + relative);
}

// Passes every request on to `upstream`; the first ad file asked for is answered with half its
// bytes at once and the rest only after Release (or never, once the asker is gone).
class HoldingProxy {
public:
    explicit HoldingProxy(int upstreamPort) : Upstream(upstreamPort) {
        auto forward = [this](const httplib::Request& req, httplib::Response& res) {
            httplib::Client up("127.0.0.1", Upstream);
            up.set_read_timeout(10, 0);
            const auto answer = req.method == "POST"
                                    ? up.Post(req.path.c_str(), req.body, req.get_header_value("Content-Type").c_str())
                                    : up.Get(req.path.c_str());
            if (!answer) {
                res.status = 502;
                return;
            }
            const std::string type = answer->get_header_value("Content-Type");
            res.status = answer->status;
            bool hold = false;
            if (req.path.rfind("/tamselads/ads/", 0) == 0 && answer->status == 200) {
                std::lock_guard lock(M);
                hold = Held.empty();
                if (hold) Held = req.path.substr(std::string("/tamselads/ads/").size());
            }
            if (!hold) return res.set_content(answer->body, type.c_str());
            auto body = std::make_shared<std::string>(answer->body);
            res.set_content_provider(body->size(), type.c_str(),
                                     [this, body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         const std::size_t half = body->size() / 2;
                                         if (offset < half) return sink.write(body->data() + offset, half - offset);
                                         Holding = true;
                                         while (!Released && !Stopping)
                                             std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                         return !Stopping && sink.write(body->data() + offset, body->size() - offset);
                                     });
        };
        Http.Get(".*", forward);
        Http.Post(".*", forward);
        Port = Http.bind_to_any_port("127.0.0.1");
        Thread = std::thread([this] { Http.listen_after_bind(); });
        while (!Http.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~HoldingProxy() {
        Stopping = true;
        Http.stop();
        Thread.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(Port); }
    std::string HeldFile() {
        std::lock_guard lock(M);
        return Held;
    }
    std::atomic<bool> Holding{false}, Released{false};

private:
    int Upstream;
    httplib::Server Http;
    int Port = 0;
    std::thread Thread;
    std::mutex M;
    std::string Held;
    std::atomic<bool> Stopping{false};
};

// Starts the game headless against `server` and kills it with SIGKILL once `ready` holds;
// false when it ended by itself first or did not get there within a minute.
bool KillWhen(const TempDir& data, const std::string& server, const std::function<bool()>& ready) {
    return testsupport::KillWhen({SLAPDUEL_BINARY, "--headless", "--no-render", "--data-dir", data.Str(), "--resources",
                                  std::string(SLAPDUEL_SOURCE_DIR) + "/resources", "--server", server, "--seed", "3",
                                  "--replay", data.Write("killed.txt", "40.0 quit\n" + AfterTheFetch)},
                                 ready);
}

// Every file under the data directory whose name is in the catalogue holds exactly the
// server's bytes, and nothing partial lies about.
void ExpectNoTornFile(const TempDir& data) {
    for (const char* f : CachedFiles) {
        if (!fs::exists(data.Path / f)) continue;
        EXPECT_EQ(testsupport::ReadFile(data.File(f)), ServedFile(f)) << f << " is torn";
    }
    for (const auto& e : fs::recursive_directory_iterator(data.Path))
        EXPECT_EQ(e.path().string().find(".part"), std::string::npos) << e.path();
}

} // namespace

TEST(KilledDownload, AKillMidDownloadLeavesNoTornFileAndTheNextLaunchFillsTheCache) {
    DemoServer server;
    ASSERT_TRUE(server.Up()) << server.Serve->Stderr();
    TempDir data;
    {
        HoldingProxy proxy(server.Serve->Port);
        ASSERT_TRUE(KillWhen(data, proxy.Url(), [&] { return proxy.Holding.load(); }))
            << "the game is killed while the first ad file is half sent";
        const std::string held = proxy.HeldFile();
        ASSERT_FALSE(held.empty());
        SCOPED_TRACE("held " + held);
        EXPECT_FALSE(fs::exists(data.Path / held)) << "a file only half received is not kept";
        ExpectNoTornFile(data);
    }

    // The next launch, with the server answering in full, keeps every file whole.
    const auto next = PlayAgainst(data, server.Url(), "40.0 quit\n" + AfterTheFetch);
    ASSERT_EQ(next.Run.ExitCode, 0) << next.Run.All();
    EXPECT_EQ(Count(next.Log, "not keeping"), 0) << next.Log;
    for (const char* f : CachedFiles)
        EXPECT_TRUE(fs::is_regular_file(data.Path / f)) << f << "\n" << next.Log;
    ExpectNoTornFile(data);
}
