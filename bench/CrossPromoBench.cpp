// A launch of the house-ad engine with the whole catalogue already cached: the two catalogue
// requests go to a server on a loopback port, no file is requested, and FetchCompleted is set.
// Target: FetchCompleted within 50 ms of the start (the answers included), no file request.
#include "crosspromo/HouseAdTestServer.h"

#include "engine/app/Application.h"
#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/object/GameObject.h"
#include "game/app/GameApp.h"
#include "game/app/StudioServer.h"
#include "game/config/SharedUtils.h"
#include "game/crosspromo/TamselAds.h"
#include "support/GameProcess.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;
using Halcyra::TamselAds::TamselAds;

// Joins the text without escaping, so a quote or backslash in the name or link would break the
// JSON. Project and AdType go in as bare numbers.
std::string Entry(const char* name, int project, int type, const std::string& link) {
    return std::string(R"({"Name":")") + name + R"(","Project":)" + std::to_string(project) + R"(,"AdType":)" +
           std::to_string(type) + R"(,"FileLink":")" + link +
           R"(","DownloadLink":"https://play.google.com/store/apps/details?id=com.example.game"})";
}

// The server, the cached files and the two replies are made once and shared by the iterations,
// while each iteration builds and tears down its own engine with the timer paused.
void BM_CachedCatalogueLaunch(benchmark::State& state) {
    engine::Log::SetConsole(false);
    testsupport::HouseAdTestServer server;
    testsupport::TempDir data;
    const std::string demo = SLAPDUEL_SOURCE_DIR "/resources/demo/files/";
    // The demo's three games, every file cached.
    std::string ids, texts, entries;
    // The order within Files matters: the position, not the file name, decides the ad type given
    // to each entry below.
    const struct {
        const char* Name;
        int Project;
        const char* Files[3];
    } games[] = {{"Pillow Brawl", 1022, {"pillowbrawl_icon_v1.png", "pillowbrawl_interstitial_v1.jpg", "pillowbrawl_video_v1.mp4"}},
                 {"Goat Kart Rally", 1023, {"goatkart_icon_v1.png", "goatkart_interstitial_v1.jpg", "goatkart_video_v1.mp4"}},
                 {"Noodle Tower", 1024, {"noodletower_icon_v1.png", "noodletower_interstitial_v1.jpg", "noodletower_video_v1.mp4"}}};
    for (const auto& g : games) {
        const std::string p = std::to_string(g.Project);
        ids += std::string(ids.empty() ? "" : ",") + R"({"Id":)" + p + "}";
        texts += std::string(texts.empty() ? "" : ",") + R"({"Project":)" + p + R"(,"PromoMessage":"Play it!"})";
        fs::create_directories(data.Path / p);
        for (int k = 0; k < 3; ++k) {
            // The copy lands at project/file under the data directory, the same relative path the
            // entry's FileLink carries, for example 1022/pillowbrawl_icon_v1.png. copy_file throws
            // if the target exists, so this runs once, before the loop.
            fs::copy_file(demo + p + "/" + g.Files[k], data.Path / p / g.Files[k]);
            // Positions 0, 1 and 2 become ad types 1, 2 and 4; the last is not 3.
            entries += std::string(entries.empty() ? "" : ",") + Entry(g.Name, g.Project, k == 0 ? 1 : k == 1 ? 2 : 4, p + "/" + g.Files[k]);
        }
    }
    // One reply holds two JSON documents parted by a newline, the project ids first and the promo
    // texts second.
    server.Ok("/tamselads/scripts/fetchcpproject.php", R"({"Data":[)" + ids + "]}\n" + R"({"Data":[)" + texts + "]}");
    server.Ok("/tamselads/scripts/fetchcpadurl.php", R"({"Data":[)" + entries + "]}");

    double worstMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine::EngineConfig config;
        config.Headless = true;
        config.DataDir = data.Str();
        config.ResourcesDir = SLAPDUEL_SOURCE_DIR "/resources";
        auto eng = std::make_unique<engine::Engine>(config);
        slapduel::SetUpGame(*eng);
        slapduel::StudioServer::Configure(server.Base());
        // 1021 is none of the three catalogue projects, 1022 to 1024.
        Halcyra::Shared::SharedUtils::ProjectID = 1021;
        auto* object = engine::GameObject::Create("Fairhaul");
        auto& ads = object->AddComponent<TamselAds>();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        // Frames run back to back with no sleep until the flag is set; the five-second limit keeps
        // a launch that never completes from hanging the run.
        ads.TamselAdsInit();
        while (!ads.FetchCompleted && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) eng->Frame();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        if (!ads.FetchCompleted) state.SkipWithError("the launch did not complete");
        worstMs = std::max(worstMs, ms);
        eng.reset();
        slapduel::ShutDownGame();
        // The timer has to be running again when the iteration ends, since the next one begins by
        // pausing it.
        state.ResumeTiming();
    }
    state.counters["worst_ms"] = worstMs;
    // The server outlives the loop, so this covers every iteration, and a single file request in
    // one of them fails the benchmark.
    state.counters["file_requests"] = server.CountPrefix("/tamselads/ads/");
    if (server.CountPrefix("/tamselads/ads/") != 0) state.SkipWithError("a cached file was requested again");
    engine::Log::SetConsole(true);
}

} // namespace

BENCHMARK(BM_CachedCatalogueLaunch)->Unit(benchmark::kMillisecond)->Iterations(30);
