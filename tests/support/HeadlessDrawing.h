#pragma once
// Off-screen drawing and UI input for an engine inside a test, set up as the program sets
// them up for --headless.
#include "engine/app/Engine.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UISystem.h"

#include <string>

namespace testsupport {

// Adds to `eng` a renderer drawing frames of `width` x `height` (kept in `renderer`) and the
// UI system; false, with the reason in `error`, when drawing could not start.
inline bool AddHeadlessDrawing(engine::Engine& eng, int width, int height, engine::RenderSystem*& renderer,
                               std::string& error, bool everyFrame = false) {
    engine::RenderSettings video;
    video.Mode = engine::RenderMode::Headless;
    video.Width = width;
    video.Height = height;
    video.VSync = false;
    video.DrawEveryHeadlessFrame = everyFrame;
    renderer = &eng.AddSystem<engine::RenderSystem>(video);
    const auto drawing = renderer->Init();
    error = drawing.Error();
    eng.AddSystem<engine::UISystem>();
    return drawing.Ok();
}

} // namespace testsupport
