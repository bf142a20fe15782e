#pragma once
// The scene fader: fades the picture out under a full-screen overlay, performs a switch while
// the screen is covered (loading another scene, or hiding one object and showing another),
// and fades back in. It lives on the "FadeSystem" object that the game manager creates and
// that survives scene loads, so a fade started in one scene ends in the next.
//
//   FadeSystem::Instance()->LoadScene("GamePlay");         // scene change behind a fade
//   FadeSystem::Instance()->LoadScene(std::nullopt);       // covers and uncovers, loads nothing
//   FadeSystem::Instance()->LoadScene(menuPanel, levelPanel); // panel swap behind a fade
//
// The overlay is the template "Halcyra/FadeSystem/Fader (Landscape)" or "(Portrait)" for the
// game's orientation at creation. Its animator takes the triggers "FadeOut" and "FadeIn"; the
// "FadeOut" clip ends with an event calling FadeEvents.OnFadeCompleted, which raises
// OnSceneLoaded. Every LoadScene call subscribes the switch once more, and every subscription
// runs once at the next completion.
#include "engine/core/Event.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Object.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Animator;
}

namespace Halcyra::Loomcraft {

class FadeSystem : public engine::Component {
    SD_COMPONENT(FadeSystem)
public:
    // The one live fader, or null.
    static FadeSystem* Instance() { return instance.Get(); }

    // The animator of the instantiated overlay; empty without an overlay.
    engine::Handle<engine::Animator> fadeAnim;
    // Scene to load when the screen is covered; cleared after use.
    std::optional<std::string> SceneName;
    // Deactivated / activated when the screen is covered (either may be empty).
    engine::Handle<engine::GameObject> hideObj;
    engine::Handle<engine::GameObject> showObj;
    // Raised when the fade-out has covered the screen.
    engine::Event<> OnSceneLoaded;

    // A fade whose covered moment loads `sceneName`; no name fades without loading.
    void LoadScene(std::optional<std::string> sceneName);
    void LoadScene(std::nullptr_t) { LoadScene(std::optional<std::string>{}); }
    void LoadScene(const char* sceneName) {
        LoadScene(sceneName ? std::optional<std::string>(sceneName) : std::nullopt);
    }
    // A fade whose covered moment deactivates `ObjectToHide` and then activates `ObjectToShow`
    // (either may be null; both may be the same object, which restarts it).
    void LoadScene(engine::GameObject* ObjectToHide, engine::GameObject* ObjectToShow);

    // The switch at the covered moment; each LoadScene subscribes it once, and each run
    // removes one subscription.
    void OnLoadSceneCompleted();
    // Builds the overlay for the game's orientation (run once, from creation).
    void InitializeFade();

    // The overlay's fade-out has covered the screen (from FadeEvents): fade-out requests made
    // while it was covering are answered by this completion.
    void FadeOutCompleted();

    // True when a fade can run: an overlay with its animator and completion events.
    bool HasOverlay() const;
    // Subscriptions of the switch still waiting for a completion.
    std::size_t PendingSwitches() const { return Pending.size(); }

    // Creation rule: the first fader stays across scene loads; any later one destroys its
    // own object at once and does nothing else (so the reference AddComponent returned for
    // it is already dangling: read Instance() instead).
    void Awake() override;

private:
    void StartFade();
    static inline engine::Handle<FadeSystem> instance;
    std::vector<engine::SubscriptionId> Pending;
};

} // namespace Halcyra::Loomcraft
