#pragma once
// The controller of the optional loading scene "LoadingScreen": it shows its ad placement,
// a bar (or a spinner), loads GameManager::NextSceneToLoad in the background with its
// activation held back, and once the bar is full and the load is ready activates it behind
// a fade. The bar runs toward the real progress while below 0.8, then to full at five times
// the rate; activation needs both a nearly full bar (0.98) and a ready load (0.9).
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Coroutine.h"

#include <memory>

namespace engine {
class Image;
}

namespace Halcyra::Loomcraft {

class LMC_LoadingScreen : public engine::Component {
    SD_COMPONENT(LMC_LoadingScreen)
public:
    enum class LoadingTypes { Bar = 0, Icon = 1 };

    float DelayTime = 3.f; // game seconds before the background load starts
    LoadingTypes LoadingType = LoadingTypes::Bar;
    engine::Handle<engine::GameObject> LoadingBar;
    engine::Handle<engine::Image> LoadingBarFill; // also the progress model while the spinner shows
    engine::Handle<engine::GameObject> LoadingIcon;
    std::shared_ptr<engine::AsyncOperation> Async;
    bool LevelLoadComplete = false;

    void Start() override;
    void Update() override;

    void InitializeAds();
    void InitializeController();
    engine::Coroutine StartLevelLoad();
    engine::Coroutine ActivateLevel();

    int Activations() const { return ActivationCount; }

private:
    int ActivationCount = 0;
};

} // namespace Halcyra::Loomcraft
