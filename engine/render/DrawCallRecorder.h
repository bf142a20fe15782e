#pragma once
// The way out of the SDL backend: every draw call goes to SDL through Emit, and while
// recording is on it is kept too, so a frame's calls can be issued again straight to SDL
// (how the benchmarks measure the engine's own cost on top of SDL's).
#include "engine/render/SdlDrawCall.h"

#include <utility>
#include <vector>

namespace engine {

class SdlWindow;

class DrawCallRecorder {
public:
    explicit DrawCallRecorder(const SdlWindow& frame) : Frame(frame) {}

    // Issues a call (and keeps it when recording).
    void Emit(const SdlDrawCall& call);
    // Every call after Start is kept until Stop hands them over.
    void Start() {
        Recording = true;
        Recorded.clear();
    }
    std::vector<SdlDrawCall> Stop() {
        Recording = false;
        return std::move(Recorded);
    }
    // Issues recorded calls straight to SDL and presents.
    void Replay(const std::vector<SdlDrawCall>& calls) const;

private:
    // A see-through fill over the off-screen frame or a window drawn in software, blended here
    // with SDL's own arithmetic (SDL's per-pixel loop costs 2 ms for a full-frame dimmer or
    // fader); false when SDL must draw it.
    bool BlendFillOffscreen(const SdlDrawCall& call);

    const SdlWindow& Frame;
    bool Recording = false;
    std::vector<SdlDrawCall> Recorded;
};

} // namespace engine
