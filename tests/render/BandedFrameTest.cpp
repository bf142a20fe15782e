// The duel as the headless game draws it, at a landscape, an upright and a full-HD frame:
// every sampled frame comes out the same pixel for pixel when its draws are shared out over
// four threads (even the smallest draw split into bands) as on one thread, and the same as
// SDL's software renderer draws the same calls itself, and the same as the game drew it live.
// The run covers the start counter,
// aiming with the camera on the rival's face, the slaps, the fall and the end dialog.
#include "support/GameTestRun.h"

#include "engine/app/SimulationSystems.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RowBands.h"
#include "engine/render/SdlRenderBackend.h"
#include "engine/ui/Button.h"
#include "game/autoplay/AutoplayBot.h"
#include "game/core/GameManager.h"
#include "game/content/MainMenuPanel.h"
#include "game/duel/AiController.h"
#include "game/duel/PlayerControllers.h"
#include "game/level/LMC_GamePlay.h"
#include "platform/native/RecordingNativeServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <vector>

namespace {

using Halcyra::Loomcraft::GameManager;
using Halcyra::Loomcraft::GamePlay::LMC_GamePlay;

struct Size {
    int Width, Height;
};

// Puts the shared draw pool back as it was when the test ends.
struct PoolAsBefore {
    int Threads = engine::RowBands::Shared().Threads();
    long long MinPixels = engine::RowBands::Shared().MinPixelsToSplit();
    ~PoolAsBefore() {
        engine::RowBands::Shared().SetThreads(Threads);
        engine::RowBands::Shared().SetMinPixels(MinPixels);
    }
};

bool Shown(const engine::Handle<engine::GameObject>& h) {
    auto* o = h.Get();
    return o && o->ActiveInHierarchy();
}

long Differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    if (a.size() != b.size()) return -1;
    long n = 0;
    for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

// The calls that drew a frame onto the screen, standing on their own. A copy of the
// steady-bottom layer is replaced by the calls the layer was built of (kept in `layers` from
// the frame that built it), and the building of a layer, which draws nothing on screen, is
// left out: a frame may rebuild the very layer it began by copying, so a replay that read the
// layer as it is afterwards would draw the rebuilt bottom under the frame's own later draws.
// False when a frame copies a layer whose building was not seen.
bool OnScreen(const std::vector<engine::SdlDrawCall>& calls, std::map<SDL_Texture*, std::vector<engine::SdlDrawCall>>& layers,
              std::vector<engine::SdlDrawCall>& out) {
    using Kind = engine::SdlDrawCall::Kind;
    SDL_Texture* building = nullptr;
    std::vector<engine::SdlDrawCall> built;
    for (const auto& c : calls) {
        if (c.Type == Kind::Target) {
            if (building) layers[building] = std::move(built);
            building = c.Texture;
            built.clear();
        } else if (building) {
            built.push_back(c);
        } else if (c.Type == Kind::Copy && c.Texture && layers.count(c.Texture)) {
            const auto& bottom = layers[c.Texture];
            out.insert(out.end(), bottom.begin(), bottom.end());
        } else {
            for (const auto& [layer, unused] : layers)
                if (c.Texture == layer) return false;
            out.push_back(c);
        }
    }
    if (building) layers[building] = std::move(built);
    return true;
}

class BandedFrame : public testing::TestWithParam<Size> {};

TEST_P(BandedFrame, EveryPhaseOfADuelDrawsTheSameOnOneThreadAndOnFour) {
    const Size size = GetParam();
    PoolAsBefore restore;
    auto& pool = engine::RowBands::Shared();
    // Four threads throughout; a draw too small to split is drawn by the calling thread
    // alone, as with one thread, so the game's frames are drawn that way.
    pool.SetThreads(4);
    const long long whole = std::numeric_limits<long long>::max();
    pool.SetMinPixels(whole);
    testsupport::GameTestRun run(SLAPDUEL_SOURCE_DIR "/resources", size.Width, size.Height);
    platform::ScopedRecordingNativeServices native; // the rating prompt after a win
    engine::AddSimulationSystems(*run.Engine);
    std::string error;
    // Every frame drawn, as in a window: the frames compared are the ones the game drew.
    ASSERT_TRUE(run.AddHeadlessDrawing(size.Width, size.Height, error, true)) << error;
    auto* sdl = dynamic_cast<engine::SdlRenderBackend*>(run.Renderer->GetBackend());
    ASSERT_NE(sdl, nullptr);
    GameManager::Instance().InitializeGame();
    ASSERT_TRUE(run.Engine->Services.Scenes.LoadSceneNow("GamePlay"));
    slapduel::StartLevelPanelNow();
    auto* holder = engine::GameObject::Create("BandedFrameBot");
    auto& bot = holder->AddComponent<slapduel::AutoplayBot>();
    bot.Skill = slapduel::BotSkill::Perfect;
    bot.Seed(3);

    enum { Counter, Aiming, Fall, Dialog, Count };
    int seen[Count] = {};
    int compared = 0, dialogFrames = 0, layerFrames = 0;
    std::map<SDL_Texture*, std::vector<engine::SdlDrawCall>> layers;
    for (int frame = 0; frame < 60 * 60 && dialogFrames < 40; ++frame) {
        sdl->StartRecording();
        run.Engine->Frame();
        const auto calls = sdl->StopRecording();
        std::vector<engine::SdlDrawCall> again(1);
        again[0].Type = engine::SdlDrawCall::Kind::Clip;
        const bool builtLayer = std::any_of(calls.begin(), calls.end(), [](const engine::SdlDrawCall& c) {
            return c.Type == engine::SdlDrawCall::Kind::Target;
        });
        ASSERT_TRUE(OnScreen(calls, layers, again)) << "frame " << frame << " copies a layer never built";
        auto* level = engine::World::Current().FindObjectOfType<LMC_GamePlay>();
        auto* player = engine::World::Current().FindObjectOfType<PlayerControllers>();
        auto* ai = engine::World::Current().FindObjectOfType<AiController>();
        if (!level || !player || !ai) continue;
        int phase = -1;
        if (Shown(level->GameWinDialogue) || Shown(level->GameLooseDialogue)) phase = Dialog;
        else if (Shown(level->StartCounterObject)) phase = Counter;
        else if (player->HasFallen() || ai->HasFallen()) phase = Fall;
        else if (auto* button = player->SlapBtn.Get(); button && button->ActiveInHierarchy()) phase = Aiming;
        if (phase == Dialog) ++dialogFrames;
        // Every frame of a fall (the camera follows it), every seventh of the rest.
        if (phase != Fall && frame % 7 != 0) continue;
        // The frame as the game drew it, then its calls drawn again three ways from the same
        // state (no clip): on one thread, on four with every draw split, and by SDL itself.
        const auto live = sdl->FramePixels();
        sdl->Redraw(again);
        const auto oneThread = sdl->FramePixels();
        ASSERT_FALSE(oneThread.empty());
        pool.SetMinPixels(0);
        sdl->Redraw(again);
        const auto fourThreads = sdl->FramePixels();
        pool.SetMinPixels(whole);
        sdl->Replay(again);
        const auto bySdl = sdl->FramePixels();
        ASSERT_EQ(Differing(oneThread, fourThreads), 0) << "frame " << frame << ", phase " << phase;
        ASSERT_EQ(Differing(oneThread, bySdl), 0) << "frame " << frame << ", phase " << phase;
        ASSERT_EQ(Differing(live, bySdl), 0) << "frame " << frame << ", phase " << phase << " drawn live";
        layerFrames += builtLayer;
        if (phase >= 0) ++seen[phase];
        ++compared;
    }
    EXPECT_GT(seen[Counter], 0);
    EXPECT_GT(seen[Aiming], 0);
    EXPECT_GT(seen[Fall], 0);
    EXPECT_GT(seen[Dialog], 0);
    EXPECT_GT(compared, 40);
    EXPECT_GT(layerFrames, 0); // frames that rebuilt the steady-bottom layer were checked too
}

INSTANTIATE_TEST_SUITE_P(Sizes, BandedFrame, testing::Values(Size{1280, 720}, Size{720, 1280}, Size{1920, 1080}),
                         [](const testing::TestParamInfo<Size>& info) {
                             return std::to_string(info.param.Width) + "x" + std::to_string(info.param.Height);
                         });

} // namespace
