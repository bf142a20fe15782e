/*
 * Every late update chooses a picture for each backdrop and rewrites its sprite, size and pivot
 * from the camera's current framing. The size starts from the picture's own measurements, not last
 * frame's result, so growth never builds up and ends when the view moves back.
 */
#include "game/duel/StageBackdrop.h"

#include "engine/core/Context.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

float StageBackdrop::CoverScale(engine::Vec2 centre, engine::Vec2 size, engine::Vec2 view, engine::Vec2 half) {
    if (size.X <= 0.f || size.Y <= 0.f) return 1.f;
    // The farthest view edge from the picture's centre decides. With the view at 1, the centre at
    // 0 and a half width of 5, the reach is 6; a picture 10 wide covers 5, so it grows by 1.2.
    const float dx = std::fabs(view.X - centre.X) + half.X, dy = std::fabs(view.Y - centre.Y) + half.Y;
    return std::max({1.f, dx / (size.X * 0.5f), dy / (size.Y * 0.5f)});
}

void StageBackdrop::LateUpdate() {
    auto* camera = Owner().GetComponent<engine::Camera>();
    if (!camera) return;
    const auto& screen = engine::Context::Current().Screen;
    // Keeps the aspect division below from a zero height.
    if (screen.Width <= 0 || screen.Height <= 0) return;
    const float aspect = static_cast<float>(screen.Width) / static_cast<float>(screen.Height);
    const engine::Vec2 half{camera->OrthographicSize * aspect, camera->OrthographicSize};
    const engine::Vec2 view = Owner().WorldPosition();
    const bool portrait = engine::IsPortraitScreen();
    for (auto& b : Backdrops) {
        auto* sprite = b.Renderer.Get();
        if (!sprite) continue;
        const Picture& picture = portrait && b.Portrait ? *b.Portrait : b.Landscape;
        const engine::Vec2 centre = sprite->Owner().WorldPosition();
        // A picture the view does not reach keeps its size (the other stage waits off screen).
        const bool seen = std::fabs(view.X - centre.X) < half.X + picture.Size.X &&
                          std::fabs(view.Y - centre.Y) < half.Y + picture.Size.Y;
        const float grow = seen ? CoverScale(centre, picture.Size, view, half) : 1.f;
        sprite->Sprite = picture.Sprite;
        sprite->Size = picture.Size * grow;
        sprite->Pivot = {0.5f, 0.5f};
    }
}
