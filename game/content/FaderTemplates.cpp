/*
 * Builds the screen fader as a template: a full-screen cover and a logo under a root that carries
 * the animator. An instance rests in Hidden; the FadeOut trigger takes it to Covered, and FadeIn
 * brings it back to Hidden. The clips made here hold no curves, only lengths and one event, so
 * they time the fade. All instances share one controller, and both registered paths lead to the
 * same build function.
 */
#include "game/content/FaderTemplates.h"

#include "engine/anim/Animator.h"
#include "engine/object/GameObject.h"
#include "engine/scene/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/content/DrawLayers.h"
#include "game/content/GameLook.h"
#include "game/scenes/FadeEvents.h"
#include "game/scenes/FadeOverlay.h"

#include <memory>
#include <string>

namespace Halcyra::Loomcraft::Content {
namespace {

// Drawn over every other canvas, dialogs included.
constexpr int OverlaySortOrder = slapduel::DrawLayer::FadeOverlay;

// Made on the first call and kept for the life of the program. Each fader gets the same object,
// which is const because a change to it would reach them all.
std::shared_ptr<const engine::AnimatorController> FaderController() {
    static const auto controller = [] {
        using namespace engine;
        auto clip = [](std::string name, float length, bool loop) {
            auto c = std::make_shared<AnimationClip>();
            c->Name = std::move(name);
            c->Length = length;
            c->Loop = loop;
            return c;
        };
        // The two resting states loop and are left only by a trigger, so their length of one
        // second has no bearing on how long the screen stays hidden or covered.
        auto hidden = clip("Hidden", 1.f, true);
        // One constant sets the clip's length and the time of its event, so the two cannot drift
        // apart when the duration changes.
        auto fadeOut = clip("FadeOut", FadeOutSeconds, false);
        // The screen is fully covered at the very end of the clip.
        fadeOut->Events.push_back({FadeOutSeconds, "OnFadeCompleted"});
        auto covered = clip("Covered", 1.f, true);
        auto fadeIn = clip("FadeIn", FadeInSeconds, false);

        auto c = std::make_shared<AnimatorController>();
        c->Parameters = {{"FadeOut", AnimatorParameterType::Trigger, 0.f},
                         {"FadeIn", AnimatorParameterType::Trigger, 0.f}};
        c->States = {{"Hidden", hidden, 1.f},
                     {"FadeOut", fadeOut, 1.f},
                     {"Covered", covered, 1.f},
                     {"FadeIn", fadeIn, 1.f}};
        c->DefaultState = "Hidden";
        // A trigger's name must match a parameter above letter for letter. The states use the
        // names FadeOut and FadeIn as well, but conditions refer to the parameters.
        const TransitionCondition onFadeOut{"FadeOut", ConditionMode::If, 0.f};
        const TransitionCondition onFadeIn{"FadeIn", ConditionMode::If, 0.f};
        // Triggers start a fade and exit times end it: ExitTime 1 is the whole clip, 0.4 seconds
        // at speed 1. FadeIn is heeded only from Covered, so uncovering cannot cut a cover short,
        // while FadeOut may interrupt an uncovering. Each Duration is 0, so states switch without
        // a blend.
        c->Transitions = {
            {.From = "Hidden", .To = "FadeOut", .Conditions = {onFadeOut}, .Duration = 0.f},
            // Covering again while uncovering: the overlay goes on from where it is.
            {.From = "FadeIn", .To = "FadeOut", .Conditions = {onFadeOut}, .Duration = 0.f},
            {.From = "FadeOut",
             .To = "Covered",
             .Conditions = {},
             .HasExitTime = true,
             .ExitTime = 1.f,
             .Duration = 0.f},
            {.From = "Covered", .To = "FadeIn", .Conditions = {onFadeIn}, .Duration = 0.f},
            {.From = "FadeIn",
             .To = "Hidden",
             .Conditions = {},
             .HasExitTime = true,
             .ExitTime = 1.f,
             .Duration = 0.f},
        };
        return std::shared_ptr<const AnimatorController>(c);
    }();
    return controller;
}

// The portrait flag picks nothing but the root's name. The logo carries layouts for both
// orientations in either template.
engine::GameObject* BuildFader(engine::GameObject* parent, bool portrait) {
    using namespace engine;
    auto* root = GameObject::Create(portrait ? "Fader (Portrait)" : "Fader (Landscape)", parent);
    auto& canvas = root->AddComponent<Canvas>();
    canvas.SortOrder = OverlaySortOrder;
    auto& group = root->AddComponent<CanvasGroup>();
    group.Alpha = 0.f;
    // Invisible at first, the overlay must also let taps through to the screens under it.
    group.BlocksRaycasts = false;
    auto& anim = root->AddComponent<Animator>();
    anim.Controller = FaderController();
    anim.UnscaledTime = true; // a fade runs on in pause and in the stopped-time store
    root->AddComponent<FadeEvents>();
    auto& overlay = root->AddComponent<FadeOverlay>();

    auto* cover = GameObject::Create("Cover", root);
    // Fills the screen and a little past its edges.
    cover->AddComponent<RectTransform>().Layout = {
        .AnchorMin = {0.f, 0.f}, .AnchorMax = {1.f, 1.f}, .Size = {8.f, 8.f}};
    auto& coverImage = cover->AddComponent<Image>();
    coverImage.Tint = slapduel::Look::FadeCover;

    auto* logo = GameObject::Create("Logo", root);
    auto& logoRect = logo->AddComponent<RectTransform>();
    // The logo is 900x360: a third of the width lying down, two thirds standing up.
    logoRect.Layout = {.AnchorMin = {0.5f, 0.5f}, .AnchorMax = {0.5f, 0.5f}, .Size = {450.f, 180.f}};
    // Both sizes keep the logo's shape of 2.5 to 1 (450 by 180, 540 by 216), so a new size should
    // keep it too.
    logoRect.PortraitLayout =
        RectLayout{.AnchorMin = {0.5f, 0.45f}, .AnchorMax = {0.5f, 0.45f}, .Size = {540.f, 216.f}};
    auto& logoImage = logo->AddComponent<Image>();
    logoImage.Sprite = "Art/UI/logo";
    logoImage.PreserveAspect = true;
    logoImage.RaycastTarget = false;
    auto& logoGroup = logo->AddComponent<CanvasGroup>();
    logoGroup.Alpha = 0.f;
    logoGroup.BlocksRaycasts = false;
    // The logo has a group of its own so that its alpha can differ from the cover's. The overlay
    // holds a plain pointer to that group, which is a component of the same object tree.
    overlay.Emblem = &logoGroup;

    // Runs after both children exist. Only they are switched off; the root stays active, since its
    // animator has to be running to take the first trigger.
    for (auto& child : root->Children())
        child->SetActive(false); // hidden until a fade starts
    return root;
}

} // namespace

void RegisterFaderTemplates() {
    engine::Resources::RegisterTemplate(std::string(FaderLandscapePath),
                                        [](engine::GameObject* parent) { return BuildFader(parent, false); });
    engine::Resources::RegisterTemplate(std::string(FaderPortraitPath),
                                        [](engine::GameObject* parent) { return BuildFader(parent, true); });
}

} // namespace Halcyra::Loomcraft::Content
