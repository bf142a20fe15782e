/*
 * Runs a fade as a chain: a LoadScene call stores what to switch and subscribes the switch, the
 * FadeOut trigger starts the cover, the clip's closing event arrives at FadeOutCompleted, and that
 * raises OnSceneLoaded to run the switch and trigger FadeIn. When HasOverlay says no, StartFade
 * calls FadeOutCompleted itself, so the switch still happens. A second scene name given before the
 * cover completes replaces the first.
 */
#include "game/scenes/FadeSystem.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/object/MethodRegistry.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "game/config/SharedUtils.h"
#include "game/scenes/FadeEvents.h"

namespace Halcyra::Loomcraft {
namespace {
const bool registered = engine::RegisterMethods<FadeSystem>({
    {"OnLoadSceneCompleted", &FadeSystem::OnLoadSceneCompleted},
    {"InitializeFade", &FadeSystem::InitializeFade},
});

constexpr std::string_view LandscapeOverlay = "Halcyra/FadeSystem/Fader (Landscape)";
constexpr std::string_view PortraitOverlay = "Halcyra/FadeSystem/Fader (Portrait)";
} // namespace

void FadeSystem::Awake() {
    // Return straight after destroying: this component goes with its object, and the registered
    // instance must stay the first fader.
    if (auto* first = Instance(); first && first != this && !first->IsDestroyed()) {
        engine::GameObject::DestroyImmediate(gameObject());
        return;
    }
    instance = this;
    InitializeFade();
    engine::GameObject::DontDestroyOnLoad(gameObject());
}

void FadeSystem::InitializeFade() {
    std::string_view path;
    switch (Shared::SharedUtils::GameOrientation()) {
    case Orientation::Landscape:
        path = LandscapeOverlay;
        break;
    case Orientation::Portrait:
        path = PortraitOverlay;
        break;
    }
    // A failed instantiation only logs: fadeAnim then stays empty unless the object holds another
    // animator, and StartFade switches without a fade.
    if (!path.empty() && !engine::Resources::Instantiate(path, gameObject()))
        engine::Log::Error("Loomcraft: the fade overlay \"" + std::string(path) +
                           "\" is missing; scene and panel switches happen without a fade");
    fadeAnim = gameObject()->GetComponentInChildren<engine::Animator>();
}

bool FadeSystem::HasOverlay() const {
    auto* anim = fadeAnim.Get();
    if (!anim || anim->IsDestroyed() || !anim->Controller || !anim->IsActiveAndEnabled()) return false;
    // Without a FadeEvents on the animator's object or above it, nobody would receive the clip's
    // closing event and the switch would keep waiting.
    return anim->Owner().GetComponentInParent<FadeEvents>() != nullptr ||
           anim->Owner().GetComponent<FadeEvents>() != nullptr;
}

void FadeSystem::StartFade() {
    // Subscribe first, because without an overlay the completion is raised before this method
    // returns.
    Pending.push_back(OnSceneLoaded.Subscribe([self = engine::Handle<FadeSystem>(this)] {
        if (auto* fader = self.Get()) fader->OnLoadSceneCompleted();
    }));
    if (HasOverlay()) {
        fadeAnim->SetTrigger("FadeOut");
        return;
    }
    // Without an overlay no completion event will ever come: the screen counts as covered now.
    engine::Log::Error("Loomcraft: FadeSystem has no fade overlay or animator; switching at once");
    FadeOutCompleted();
}

void FadeSystem::LoadScene(std::optional<std::string> sceneName) {
    SceneName = std::move(sceneName);
    StartFade();
}

void FadeSystem::LoadScene(engine::GameObject* ObjectToHide, engine::GameObject* ObjectToShow) {
    hideObj = ObjectToHide;
    showObj = ObjectToShow;
    StartFade();
}

void FadeSystem::FadeOutCompleted() {
    if (auto* anim = fadeAnim.Get()) {
        // Requests made while the screen was covering are all answered by this completion; a
        // trigger left standing would cover the screen again after it uncovers, with nobody
        // waiting to uncover it.
        anim->ResetTrigger("FadeOut");
        // Both resets precede the raise, since the switch it runs sets FadeIn; resetting
        // afterwards would leave the screen covered.
        anim->ResetTrigger("FadeIn");
    }
    if (OnSceneLoaded.HasSubscribers()) OnSceneLoaded.Raise();
}

void FadeSystem::OnLoadSceneCompleted() {
    if (auto* hide = hideObj.Get(); hide && !hide->IsDestroyed()) hide->SetActive(false);
    if (auto* show = showObj.Get(); show && !show->IsDestroyed()) show->SetActive(true);
    // With two requests pending, the first run loads the scene and clears the name below, so the
    // second run loads nothing.
    if (SceneName) engine::SceneManager::Get().LoadScene(*SceneName);
    if (!Pending.empty()) {
        OnSceneLoaded.Unsubscribe(Pending.back());
        Pending.pop_back();
    }
    SceneName.reset();
    if (auto* anim = fadeAnim.Get(); anim && !anim->IsDestroyed()) anim->SetTrigger("FadeIn");
}

} // namespace Halcyra::Loomcraft
