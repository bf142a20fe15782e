#pragma once
// A fighter drawn whole in the UI (the character screen): both legs, both arms hanging from
// the shoulders (upper arm, forearm, hand), the torso and the idle head, put together from
// the character's art and skeleton as the arena puts the fighter together, standing at rest,
// far limbs in shade, scaled to stand in its box with its feet on the box's floor.
#include "engine/core/Math.h"

#include <string>

namespace engine {
class GameObject;
}

namespace slapduel {

struct CharacterArt;

// The parts of a preview, as object names under it (for scripts and tests).
namespace PreviewParts {
inline constexpr const char* Figure = "Figure";
} // namespace PreviewParts

// Builds the figure under `parent`, filling `box` (canvas pixels: the parent's own rectangle)
// above a floor margin of `floor` pixels. Logs and draws nothing when the art is unreadable.
engine::GameObject* BuildFighterPreview(engine::GameObject& parent, const CharacterArt& art, engine::Vec2 box,
                                        float floor);

} // namespace slapduel
