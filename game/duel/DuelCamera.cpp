/*
 * Each LateUpdate takes the position and scale the animator left on the object, turns the scale
 * into a half height, and adds a fighter-framing correction and a shake before writing the
 * position and camera size. The framing is kept between frames as FitOffset and FitGrowth,
 * differences from the shot, so it carries over when the shot itself moves. The position is read
 * and later overwritten in the same call, so the animator has to place the shot before this runs.
 */
#include "game/duel/DuelCamera.h"
#include "game/duel/DuelHold.h"

#include "engine/anim/Animator.h"
#include "engine/core/Context.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/time/Time.h"

#include <algorithm>
#include <cmath>

// The visible half width is half height times aspect, so a shot of half height 5 and half width 4
// at aspect 0.5 needs max(5, 4 / 0.5) = 8.
float DuelCamera::HalfHeightFor(float halfHeight, float halfWidth, float aspect) {
    if (aspect <= 0.f) return halfHeight;
    return std::max(halfHeight, halfWidth / aspect);
}

DuelCamera::View DuelCamera::Fit(View view, float aspect, engine::Vec2 min, engine::Vec2 max) {
    if (aspect <= 0.f) return view;
    const engine::Vec2 half{(max.X - min.X) * 0.5f, (max.Y - min.Y) * 0.5f};
    // Growing comes before panning: once the view is at least as large as the box, the lower clamp
    // bound below cannot pass the upper one, which std::clamp requires. With half height 5, aspect
    // 1, centre X 0 and a box from 2 to 8, the bounds are 3 and 7, so the centre moves to 3.
    view.HalfHeight = std::max({view.HalfHeight, half.Y, half.X / aspect});
    const float halfWidth = view.HalfHeight * aspect;
    // Pan only as far as the box pokes out of the view.
    view.Center.X = std::clamp(view.Center.X, max.X - halfWidth, min.X + halfWidth);
    view.Center.Y = std::clamp(view.Center.Y, max.Y - view.HalfHeight, min.Y + view.HalfHeight);
    return view;
}

void DuelCamera::Shake(float amplitude, float seconds) {
    if (seconds <= 0.f || amplitude <= 0.f) return;
    // A weaker shake cannot soften one still running: 0.1 asked during 0.16 keeps 0.16, though the
    // time restarts with the new length.
    ShakeAmplitude = std::max(amplitude, ShakeLeft > 0.f ? ShakeAmplitude : 0.f);
    ShakeLength = seconds;
    ShakeLeft = seconds;
}

// Returns false when no usable corner was found, leaving min and max unwritten, so the caller must
// test the result first.
bool DuelCamera::FighterBounds(engine::Vec2& min, engine::Vec2& max) const {
    bool any = false;
    for (const auto& handle : Fighters) {
        auto* fighter = handle.Get();
        if (!fighter || !fighter->ActiveInHierarchy()) continue;
        // The corners of every picture drawn for the fighter (its bones' sprites).
        for (auto* sprite : fighter->GetComponentsInChildren<engine::SpriteRenderer>()) {
            if (!sprite->Enabled() || sprite->Size.X <= 0.f || sprite->Size.Y <= 0.f) continue;
            const auto& o = sprite->Owner();
            const engine::Vec2 scale = o.WorldScale();
            const float w = sprite->Size.X * std::fabs(scale.X), h = sprite->Size.Y * std::fabs(scale.Y);
            // A flip and a negative scale cancel out, so the picture is mirrored only when exactly
            // one applies.
            const bool flipX = sprite->FlipX != (scale.X < 0.f), flipY = sprite->FlipY != (scale.Y < 0.f);
            // Mirroring moves the pivot to the other side: at width 2, pivot 0.2 spans -0.4 to
            // 1.6, and flipped it spans -1.6 to 0.4.
            const float px = flipX ? 1.f - sprite->Pivot.X : sprite->Pivot.X;
            const float py = flipY ? 1.f - sprite->Pivot.Y : sprite->Pivot.Y;
            const engine::Vec2 at = o.WorldPosition();
            const float turn = o.WorldRotation();
            for (float cx : {-px * w, (1.f - px) * w})
                for (float cy : {-(1.f - py) * h, py * h}) {
                    const engine::Vec2 p = at + engine::Vec2{cx, cy}.Rotated(turn);
                    // A non-finite corner would spoil the box and then linger in the eased
                    // framing.
                    if (!std::isfinite(p.X) || !std::isfinite(p.Y)) continue;
                    if (!any) min = max = p;
                    min = {std::min(min.X, p.X), std::min(min.Y, p.Y)};
                    max = {std::max(max.X, p.X), std::max(max.Y, p.Y)};
                    any = true;
                }
        }
    }
    return any;
}

void DuelCamera::LateUpdate() {
    auto* camera = Owner().GetComponent<engine::Camera>();
    if (!camera) return;
    const auto& screen = engine::Context::Current().Screen;
    const float aspect =
        screen.Height > 0 ? static_cast<float>(screen.Width) / static_cast<float>(screen.Height) : 1.f;
    const auto scale = Owner().Local.LocalScale;
    const float shotHalfHeight = HalfHeightFor(scale.X, scale.Y, aspect);
    // On hold the shot stands: the animator stops where it is and the framing and shake wait.
    const bool hold = DuelOnHold();
    // Acts only when the hold state changes; saving the speed on every held frame would store the
    // 0 set here and lose the real one.
    if (auto* anim = Owner().GetComponent<engine::Animator>(); anim && hold != Holding) {
        if (hold) {
            HeldSpeed = anim->Speed;
            anim->Speed = 0.f;
        } else {
            anim->Speed = HeldSpeed;
        }
    }
    Holding = hold;
    const float dt = hold ? 0.f : engine::Time::DeltaTime();

    // The animator has just placed the shot; the framing and the shake ride on top of it.
    const engine::Vec2 shotCenter = Owner().Local.LocalPosition;
    // Zero targets ease the view back to the plain shot when there is nothing to frame.
    engine::Vec2 targetOffset{};
    float targetGrowth = 0.f;
    engine::Vec2 min, max;
    if (KeepFightersInView && FighterBounds(min, max)) {
        const engine::Vec2 margin{FrameMargin, FrameMargin};
        // Room on top for the health bars that sit over the picture.
        const View fitted = Fit({shotCenter, shotHalfHeight}, aspect, min - margin,
                                max + margin + engine::Vec2{0.f, TopRoom});
        targetOffset = fitted.Center - shotCenter;
        targetGrowth = fitted.HalfHeight - shotHalfHeight;
    }
    // The exponential makes the easing independent of frame rate: at 5 per second, one step of 0.1
    // s covers about 39%, the same as two of 0.05 s. On hold dt is 0, so nothing moves.
    const float follow = 1.f - std::exp(-FrameEasing * dt);
    FitOffset = FitOffset + (targetOffset - FitOffset) * follow;
    FitGrowth += (targetGrowth - FitGrowth) * follow;

    engine::Vec2 shake{};
    if (ShakeLeft > 0.f) {
        ShakeLeft = std::max(0.f, ShakeLeft - dt);
        // ShakeLength is above zero here because Shake rejects other lengths. An amplitude of 0.16
        // over 0.35 s is down to 0.08 with 0.175 s left, and reaches 0 on the last step.
        const float k = ShakeAmplitude * ShakeLeft / ShakeLength;
        const float t = ShakeLength - ShakeLeft;
        shake = {k * std::sin(t * 61.f), k * 0.7f * std::cos(t * 47.f)};
    }
    Owner().Local.LocalPosition = shotCenter + FitOffset + shake;
    camera->OrthographicSize = shotHalfHeight + FitGrowth;
}
