#pragma once
// Keeps the stage's backdrop pictures covering whatever the duel camera shows, so no screen
// shape ever sees past a picture's edge: on a portrait screen the portrait picture (the same
// drawing with more ceiling and floor) replaces the landscape one, and when the view still
// passes a picture's edges (a 21:9 screen, the camera backing off to keep a falling fighter in
// view) the picture grows about its centre, aspect kept, until it covers the view.
//
// Sits on the camera's object after DuelCamera, so it sees this frame's framing.
#include "engine/core/Math.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {
class SpriteRenderer;
}

class StageBackdrop : public engine::Component {
    SD_COMPONENT(StageBackdrop)
public:
    struct Picture {
        std::string Sprite;
        engine::Vec2 Size; // world units, centred on the backdrop's object
    };
    struct Backdrop {
        engine::Handle<engine::SpriteRenderer> Renderer;
        Picture Landscape;
        std::optional<Picture> Portrait;
    };
    std::vector<Backdrop> Backdrops;

    void LateUpdate() override;
    // How much a picture of `size` centred at `centre` must grow (1 or more) to cover a view of
    // half extents `half` centred at `view`.
    static float CoverScale(engine::Vec2 centre, engine::Vec2 size, engine::Vec2 view, engine::Vec2 half);
};
