#pragma once
// A headless game run with the house-ad engine attached as the mediation controller attaches
// it, pointed at a server on a loopback port and stepped until its start-up settles. With
// `draw` the software renderer and the UI are plugged in, for taps and screenshots.
#include "support/GameTestRun.h"
#include "support/ShotImage.h"

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/net/WebRequests.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UISystem.h"
#include "game/app/StudioServer.h"
#include "game/crosspromo/TamselAds.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace crosspromotest {

using Halcyra::TamselAds::TamselAds;

class HouseAdRun : public testsupport::GameTestRun {
public:
    explicit HouseAdRun(bool draw = false, int width = 1280, int height = 720)
        : GameTestRun(SLAPDUEL_SOURCE_DIR "/resources", width, height) {
        // Links are recorded, never handed to a browser.
        engine::Application::SetURLOpener([](const std::string&) { return true; });
        if (draw) {
            std::string error;
            EXPECT_TRUE(AddHeadlessDrawing(width, height, error)) << error;
        }
    }
    ~HouseAdRun() { slapduel::StudioServer::Configure("http://127.0.0.1:9"); }

    engine::Engine& Eng() { return *Engine; }

    // The engine on an object of its own, as the mediation controller's object carries it.
    TamselAds& Attach() {
        auto* object = engine::GameObject::Create("Fairhaul");
        engine::GameObject::DontDestroyOnLoad(object);
        Ads = &object->AddComponent<TamselAds>();
        return *Ads;
    }

    // Frames (with a breath of real time for the loopback server) until `done` or `seconds`.
    bool StepUntil(const std::function<bool()>& done, double seconds = 10.0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Engine->Frame();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return true;
    }
    // Frames until nothing is on its way for a few frames running: the start-up has finished
    // or stopped.
    void Settle(double seconds = 20.0) {
        int idle = 0;
        StepUntil([&] {
            idle = engine::WebRequests::Current().InFlight() == 0 ? idle + 1 : 0;
            return idle >= 4;
        }, seconds);
    }
    // Attaches the engine to `base`, starts it and waits until it settles.
    TamselAds& Launch(const std::string& base) {
        slapduel::StudioServer::Configure(base);
        auto& ads = Attach();
        ads.TamselAdsInit();
        Settle();
        return ads;
    }

    std::unique_ptr<testsupport::ShotImage> Shoot(const std::string& name) {
        std::string dir = Data.File("shots");
        if (const char* d = std::getenv("SLAPDUEL_SHOT_DIR")) dir = d;
        std::filesystem::create_directories(dir);
        const std::string file = (std::filesystem::path(dir) / name).string();
        EXPECT_EQ(Renderer->Screenshot(file).Error(), "");
        return std::make_unique<testsupport::ShotImage>(file);
    }

    TamselAds* Ads = nullptr;
};

// Every line of `lines` that contains `what`.
inline int CountLines(const std::vector<engine::LogLine>& lines, const std::string& what) {
    int n = 0;
    for (const auto& l : lines) n += l.Text.find(what) != std::string::npos;
    return n;
}

} // namespace crosspromotest
