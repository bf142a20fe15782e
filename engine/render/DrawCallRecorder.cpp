#include "engine/render/DrawCallRecorder.h"

#include "engine/render/SdlWindow.h"

namespace engine {

void DrawCallRecorder::Emit(const SdlDrawCall& c) {
    IssueDrawCall(Frame.Renderer(), c);
    if (Recording) Recorded.push_back(c);
}

void DrawCallRecorder::Replay(const std::vector<SdlDrawCall>& calls) const {
    for (const auto& c : calls) IssueDrawCall(Frame.Renderer(), c);
    SDL_RenderPresent(Frame.Renderer());
}

} // namespace engine
