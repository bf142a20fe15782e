#pragma once
// What a layer drawn over the world hands the renderer every frame (the UI does): textures,
// texts, meshes and plain or rounded rectangles in frame pixels, each with its layer and its
// clip. The renderer draws them by layer (ties in the order given) and knows nothing of what
// made them. Items are transient: rebuilt every frame, never stored.
#include "engine/core/Math.h"
#include "engine/render/RenderBackend.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

class RenderSystem;

enum class DrawItemKind : std::uint8_t {
    Texture,     // Texture stretched over Dest
    NineSlice,   // Texture nine-sliced into Dest: corners of Border texture pixels times Scale
    Mesh,        // triangles of Vertices/Indices over Texture (0: plain colours)
    Rect,        // Tint over Dest
    RoundedRect, // Tint over Dest with corners of Radius frame pixels
    Text,        // Text drawn in Style, placed in Dest by Style.Align and centred up and down
};

struct DrawItem {
    DrawItemKind Kind = DrawItemKind::Rect;
    int Layer = 0;        // higher draws later
    bool Clipped = false; // drawn only inside Clip
    Rect Clip;
    Rect Dest;
    Color Tint{};
    TextureId Texture = 0;
    float Border = 0.f, Scale = 1.f, Radius = 0.f;
    std::vector<Vertex> Vertices;
    std::vector<int> Indices;
    // Text: the label's own key (its texture is made again only when the text or style
    // changes) and the text, which must outlive the frame's drawing.
    std::uint64_t TextKey = 0;
    std::string_view Text;
    TextStyle Style;
};

// Where text of `size` pixels sits in `box`: centred up and down, across by `align`
// (0 left, 1 centre, 2 right), on whole pixels.
Rect PlaceText(Vec2 size, Rect box, int align);

// A source of draw items drawn over the world, plugged into the run's context as this type.
class DrawItemSource {
public:
    virtual ~DrawItemSource() = default;
    // Appends this frame's items; `renderer` gives textures and their sizes.
    virtual void CollectDrawItems(RenderSystem& renderer, std::vector<DrawItem>& out) = 0;
};

} // namespace engine
