#include "game/duel/DuelCamera.h"

#include "engine/app/Engine.h"
#include "engine/object/GameObject.h"
#include "engine/render/Camera.h"

#include <algorithm>

float DuelCamera::HalfHeightFor(float halfHeight, float halfWidth, float aspect) {
    if (aspect <= 0.f) return halfHeight;
    return std::max(halfHeight, halfWidth / aspect);
}

void DuelCamera::LateUpdate() {
    auto* camera = Owner().GetComponent<engine::Camera>();
    if (!camera) return;
    const auto& screen = engine::Engine::Get().Screen;
    const float aspect = screen.Height > 0 ? static_cast<float>(screen.Width) / static_cast<float>(screen.Height) : 1.f;
    const auto scale = Owner().Local.LocalScale;
    camera->OrthographicSize = HalfHeightFor(scale.X, scale.Y, aspect);
}
