/*
 * Assembles a standing fighter from separate part pictures and fits it into a UI box. Every part
 * is first placed in the figure's own pixels, with the neck at the origin, by laying its pivot on
 * the joint it hangs from. The pieces are then sorted by draw rank and measured together, and one
 * scale and offset turn them into UI images. Nothing is created until the art has been checked for
 * all the parts it needs.
 */
#include "game/content/FighterPreview.h"

#include "engine/object/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiBuild.h"
#include "game/content/ArenaCharacter.h"
#include "game/content/GameLook.h"

#include <algorithm>
#include <vector>

namespace slapduel {
namespace {

using engine::Vec2;

// One picture of the figure: where its top-left goes in the figure's own pixels (y down).
struct Piece {
    std::string Name, Sprite;
    Vec2 At, Size;
    // Set for the left arm and leg, the far side, which are tinted darker at the end.
    bool Shaded = false;
};

// Drops the last extension, as sprite names carry none: for a character named Brawler,
// "head_idle.png" becomes "Art/Characters/Brawler/head_idle". A name without a dot is used whole.
std::string SpriteOf(const CharacterArt& art, const std::string& file) {
    const auto dot = file.rfind('.');
    return "Art/Characters/" + art.Name + "/" + (dot == std::string::npos ? file : file.substr(0, dot));
}

// The pointer leads into the art's own map, so it holds only as long as the art is left unchanged.
const ArtPart* Find(const CharacterArt& art, const char* name) {
    auto it = art.Parts.find(name);
    return it == art.Parts.end() ? nullptr : &it->second;
}

Vec2 Joint(const CharacterArt& art, const char* name, Vec2 fallback) {
    auto it = art.Skeleton.find(name);
    return it == art.Skeleton.end() ? fallback : it->second;
}

// A part's place in the draw order, lower being further back. A part missing from the list gets 3
// and so shares a rank with whatever is listed fourth.
int Rank(const CharacterArt& art, const std::string& part) {
    for (std::size_t i = 0; i < art.DrawOrder.size(); ++i)
        if (art.DrawOrder[i] == part) return static_cast<int>(i);
    return 3;
}

} // namespace

engine::GameObject* BuildFighterPreview(engine::GameObject& parent, const CharacterArt& art, Vec2 box, float floor) {
    const ArtPart* torso = Find(art, "torso");
    const ArtPart* head = Find(art, "head");
    const ArtPart* upper = Find(art, "arm_upper");
    const ArtPart* lower = Find(art, "arm_lower");
    const ArtPart* hand = Find(art, "hand");
    const ArtPart* leg = Find(art, "leg");
    // One missing part gives up the whole figure, before any object is made, so the caller must
    // expect null.
    if (!torso || !head || !upper || !lower || !hand || !leg) return nullptr;

    // The rest pose in the figure's pixels: the torso's neck at the origin, everything hung
    // from its joint.
    const Vec2 neck = Joint(art, "neck", torso->Pivot);
    const Vec2 torsoAt = Vec2{0.f, 0.f} - neck;
    // Without a joint in the skeleton, the elbow is taken 20 pixels above the lower edge of the
    // picture, under its pivot: a height of 120 puts it at y 100. The wrist does likewise.
    const Vec2 elbow = Joint(art, "elbow", {upper->Pivot.X, upper->Size.Y - 20.f});
    const Vec2 wrist = Joint(art, "wrist", {lower->Pivot.X, lower->Size.Y - 20.f});
    std::vector<std::pair<int, Piece>> pieces; // draw rank, piece
    // Follows the arm down from the shoulder, each part starting from the one before. With the
    // shoulder at (0, 40) and an upper pivot of (20, 15), the upper arm goes to (-20, 25); an
    // elbow at (20, 100) in it lies at (0, 125), and a lower pivot of (18, 12) puts the forearm at
    // (-18, 113).
    auto arm = [&](const char* side, const char* shoulderJoint, const std::string& part) {
        const Vec2 shoulder = torsoAt + Joint(art, shoulderJoint, neck);
        const bool far = part == "arm_left";
        const Vec2 upperAt = shoulder - upper->Pivot;
        const Vec2 lowerAt = upperAt + elbow - lower->Pivot;
        const Vec2 handAt = lowerAt + wrist - hand->Pivot;
        const int rank = Rank(art, part);
        pieces.push_back({rank, {std::string("ArmUpper") + side, SpriteOf(art, upper->File), upperAt, upper->Size, far}});
        pieces.push_back({rank, {std::string("ArmLower") + side, SpriteOf(art, lower->File), lowerAt, lower->Size, far}});
        pieces.push_back({rank, {std::string("Hand") + side, SpriteOf(art, hand->File), handAt, hand->Size, far}});
    };
    arm("L", "shoulder_left", "arm_left");
    arm("R", "shoulder_right", "arm_right");
    for (auto [name, joint, part] : {std::tuple{"LegL", "hip_left", "leg_left"}, std::tuple{"LegR", "hip_right", "leg_right"}}) {
        // The fallback hip lies straight below the neck by the torso's full height.
        const Vec2 hip = torsoAt + Joint(art, joint, {neck.X, neck.Y + torso->Size.Y});
        pieces.push_back({Rank(art, part), {name, SpriteOf(art, leg->File), hip - leg->Pivot, leg->Size,
                                            std::string(part) == "leg_left"}});
    }
    pieces.push_back({Rank(art, "torso"), {"Torso", SpriteOf(art, torso->File), torsoAt, torso->Size}});
    const auto idle = head->Faces.find("idle");
    const std::string headFile = idle != head->Faces.end() ? idle->second : head->File;
    pieces.push_back({Rank(art, "head"), {"Head", SpriteOf(art, headFile), Vec2{0.f, 0.f} - head->Pivot, head->Size}});
    // The sort must be stable: an arm's three pieces share one rank and have to stay in the order
    // upper arm, forearm, hand.
    std::stable_sort(pieces.begin(), pieces.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    // Scale the whole figure into the box, feet on its floor, centred across.
    Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    for (const auto& [rank, p] : pieces) {
        lo = {std::min(lo.X, p.At.X), std::min(lo.Y, p.At.Y)};
        hi = {std::max(hi.X, p.At.X + p.Size.X), std::max(hi.Y, p.At.Y + p.Size.Y)};
    }
    const Vec2 extent = hi - lo;
    const float room = std::max(1.f, box.Y - floor);
    // The tighter direction decides, so the figure keeps its proportions. For a figure of 300 by
    // 600 in a box of 150 by 420 with a floor of 20, the scale is min(0.5, 0.667) = 0.5; it
    // becomes 150 by 300 and starts at y 100, its feet at 400.
    const float scale = std::min(box.X / std::max(1.f, extent.X), room / std::max(1.f, extent.Y));
    const Vec2 origin{(box.X - extent.X * scale) / 2.f, room - extent.Y * scale};

    auto* figure = engine::ui::Element(PreviewParts::Figure, &parent, engine::RectLayout::Stretch());
    for (const auto& [rank, p] : pieces) {
        // Taking off lo first moves the figure's top-left corner to zero, since pieces left of or
        // above the neck have negative positions.
        const Vec2 at = origin + (p.At - lo) * scale;
        auto* piece = engine::ui::Element(p.Name, figure,
                                          engine::RectLayout::At({0.f, 0.f}, at, p.Size * scale, {0.f, 0.f}));
        auto& image = engine::ui::AddImage(*piece, p.Sprite);
        image.RaycastTarget = false;
        // The far side's limbs sit in shade, as in the ring.
        if (p.Shaded) image.Tint = Look::FarSide;
    }
    return figure;
}

} // namespace slapduel
