#include "engine/render/LayerCompositor.h"

#include "engine/render/DrawCallRecorder.h"
#include "engine/render/SdlWindow.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace engine {

LayerCompositor::~LayerCompositor() {
    if (Layer) SDL_DestroyTexture(Layer);
}

void LayerCompositor::BeginFrame() {
    if (LayerCount > 0 && (LayerW != Frame.Width() || LayerH != Frame.Height())) Drop();
    InFrame = true;
    Matched = 0;
    Matching = Frame.Software() && LayerCount > 0;
}

bool LayerCompositor::Layerable(const SdlDrawCall& c) const {
    if (c.Type == SdlDrawCall::Kind::Clip || c.Type == SdlDrawCall::Kind::Target) return false;
    if (c.Texture && (c.Texture == Layer ||
                      std::find(PixelTextures.begin(), PixelTextures.end(), c.Texture) != PixelTextures.end()))
        return false;
    return true;
}

// A frame's calls are compared with the cached layer's as they come. While they repeat it
// they are held back; once all of the layer's calls have come, the layer is copied instead
// (it starts with the frame's clear, so it covers the frame). A call that differs first
// sends the held-back calls out as they are: the frame is drawn exactly as without a layer.
void LayerCompositor::Submit(SdlDrawCall&& c) {
    if (!InFrame || !Frame.Software() || !On) {
        Out.Emit(c);
        return;
    }
    const bool kept = !ThisBroken && ThisCount < MaxLayerCalls && Layerable(c);
    if (kept) {
        if (int(ThisFrame.size()) <= ThisCount) ThisFrame.emplace_back();
        ThisFrame[ThisCount++] = c; // assignment keeps the vectors' storage from frame to frame
    } else {
        ThisBroken = true;
    }
    if (Matching) {
        if (kept && Matched < LayerCount && c.SameAs(LayerCalls[Matched])) {
            if (++Matched == LayerCount) {
                SdlDrawCall copy;
                copy.Type = SdlDrawCall::Kind::Copy;
                copy.Texture = Layer;
                copy.Blend = SDL_BLENDMODE_NONE;
                copy.Dest = {0.f, 0.f, float(LayerW), float(LayerH)};
                Out.Emit(copy);
                Matching = false;
            }
            return;
        }
        Matching = false;
        for (int i = 0; i < Matched; ++i) Out.Emit(ThisFrame[i]);
    }
    Out.Emit(c);
}

void LayerCompositor::FinishFrame() {
    if (!InFrame) return;
    InFrame = false;
    if (Matching) {
        // The frame ended inside the layer's calls: what it drew goes out as it is.
        for (int i = 0; i < Matched; ++i) Out.Emit(ThisFrame[i]);
        Matching = false;
    }
    const bool usedLayer = LayerCount > 0 && Matched == LayerCount;
    // The calls this frame begins with that the last frame began with too.
    int same = 0;
    while (same < ThisCount && same < LastCount && ThisFrame[same].SameAs(LastFrame[same])) ++same;
    if (same >= MinLayerCalls && same == StablePrefix) {
        ++StableFrames;
    } else {
        StablePrefix = same;
        StableFrames = 0;
    }
    // The same bottom three frames running (a camera at rest), and not what the layer holds:
    // composite it, for the frames to come.
    if (StableFrames >= 1 && !(usedLayer && LayerCount == same)) {
        const int frameW = Frame.Width(), frameH = Frame.Height();
        if (Layer && (LayerW != frameW || LayerH != frameH)) {
            SDL_DestroyTexture(Layer);
            Layer = nullptr;
        }
        if (!Layer) {
            Layer = SDL_CreateTexture(Frame.Renderer(), Frame.PixelFormat(), SDL_TEXTUREACCESS_TARGET, frameW, frameH);
            if (Layer) {
                ++Made;
                LayerW = frameW;
                LayerH = frameH;
            }
        }
        if (Layer) {
            SdlDrawCall target;
            target.Type = SdlDrawCall::Kind::Target;
            target.Texture = Layer;
            Out.Emit(target);
            for (int i = 0; i < same; ++i) Out.Emit(ThisFrame[i]);
            target.Texture = nullptr;
            Out.Emit(target);
            if (int(LayerCalls.size()) < same) LayerCalls.resize(std::size_t(same));
            for (int i = 0; i < same; ++i) LayerCalls[i] = ThisFrame[i];
            LayerCount = same;
            ++LayerBuilds;
        }
        StableFrames = 0;
    }
    std::swap(ThisFrame, LastFrame);
    LastCount = ThisCount;
    ThisCount = 0;
    ThisBroken = false;
}

void LayerCompositor::Drop() {
    LayerCount = 0;
    Matching = false;
}

void LayerCompositor::Forget(SDL_Texture* texture) {
    if (!texture) return;
    auto uses = [texture](const std::vector<SdlDrawCall>& calls, int count) {
        for (int i = 0; i < count; ++i)
            if (calls[i].Texture == texture) return i;
        return -1;
    };
    if (Matching) {
        // Held-back calls may use it: send them out now, while it still exists.
        for (int i = 0; i < Matched; ++i) Out.Emit(ThisFrame[i]);
        Matching = false;
    }
    if (uses(LayerCalls, LayerCount) >= 0) Drop();
    if (int at = uses(LastFrame, LastCount); at >= 0) LastCount = at;
    if (int at = uses(ThisFrame, ThisCount); at >= 0) {
        ThisCount = at;
        ThisBroken = true;
    }
    std::erase(PixelTextures, texture);
}

} // namespace engine
