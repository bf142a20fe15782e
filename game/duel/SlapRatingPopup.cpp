#include "game/duel/SlapRatingPopup.h"

#include "engine/object/GameObject.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/time/Time.h"
#include "game/duel/PlayerControllers.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float ArtAspect = 220.f / 600.f; // height over width of the generated words

// 0 -> 1 with an overshoot past 1 before it settles: the "pop".
float EaseOutBack(float t) {
    constexpr float c1 = 2.2f, c3 = c1 + 1.f;
    const float u = t - 1.f;
    return 1.f + c3 * u * u * u + c1 * u * u;
}
} // namespace

std::string_view SlapRatingPopup::ArtFor(std::string_view zone) {
    const auto row = PlayerControllers::FindZone(zone);
    if (!row) return {};
    if (row->Word == "Perfect") return "Art/Effects/slap_text_perfect";
    if (row->Word == "Medium") return "Art/Effects/slap_text_good";
    if (row->Word == "Bad") return "Art/Effects/slap_text_weak";
    // The outer ring still lands (a tenth of the slap), so it is a graze, not a miss.
    return "Art/Effects/slap_text_graze";
}

void SlapRatingPopup::Start() {
    if (!RestKnown) {
        Rest = Owner().Local.LocalPosition;
        RestKnown = true;
    }
    if (!Showing)
        if (auto* sprite = Owner().GetComponent<engine::SpriteRenderer>()) sprite->SetEnabled(false);
}

bool SlapRatingPopup::Show(std::string_view zone) {
    const auto art = ArtFor(zone);
    if (art.empty()) return false;
    if (!RestKnown) {
        Rest = Owner().Local.LocalPosition;
        RestKnown = true;
    }
    Art = std::string(art);
    Age = 0.f;
    Showing = true;
    if (auto* sprite = Owner().GetComponent<engine::SpriteRenderer>()) {
        sprite->Sprite = Art;
        sprite->SetEnabled(true);
    }
    Apply();
    return true;
}

void SlapRatingPopup::Update() {
    if (!Showing) return;
    Age += engine::Time::DeltaTime();
    if (Age >= Lifetime) {
        Hide();
        return;
    }
    Apply();
}

void SlapRatingPopup::SkipFrames(float dt, float, int frames) {
    if (!Showing) return;
    // As `frames` updates: the same sums of the age; only the last frame's look stays.
    for (int i = 0; i < frames; ++i) {
        Age += dt;
        if (Age >= Lifetime) {
            Hide();
            return;
        }
    }
    Apply();
}

void SlapRatingPopup::Hide() {
    Showing = false;
    Owner().Local.LocalPosition = Rest;
    if (auto* sprite = Owner().GetComponent<engine::SpriteRenderer>()) sprite->SetEnabled(false);
}

void SlapRatingPopup::Apply() {
    auto* sprite = Owner().GetComponent<engine::SpriteRenderer>();
    if (!sprite) return;
    const float t = Lifetime > 0.f ? std::clamp(Age / Lifetime, 0.f, 1.f) : 1.f;
    // Pop in over the first fifth, float up all the way, fade over the last third.
    const float pop = std::clamp(t / 0.2f, 0.f, 1.f);
    const float scale = std::max(0.f, EaseOutBack(pop)) * (1.f + 0.06f * t);
    const float rise = 1.f - (1.f - t) * (1.f - t);
    const float fade = t < 0.66f ? 1.f : std::clamp((1.f - t) / 0.34f, 0.f, 1.f);
    sprite->Size = {Width * scale, Width * ArtAspect * scale};
    sprite->Tint = engine::Color::Hex(0xffffff).WithAlpha(fade);
    Owner().Local.LocalPosition = Rest + engine::Vec2{0.f, Rise * rise};
    Owner().Local.LocalRotation = Tilt * (1.f - 0.5f * pop);
}
