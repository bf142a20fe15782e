#pragma once
// The kit's optional loading scene, "LoadingScreen": the game's logo, a loading bar (or a
// spinner) and the loading controller, which loads GameManager::NextSceneToLoad in the
// background. The gameplay scene's preparation (its art read ahead, one folder a frame) is
// registered here so the bar follows real work.
namespace engine {
class Scene;
class SceneManager;
} // namespace engine

namespace slapduel {

inline constexpr const char* LoadingSceneName = "LoadingScreen";
inline constexpr float LoadingDelayTime = 3.f;

void BuildLoadingScene(engine::Scene& scene);
// Adds the preparation steps of `sceneName` (its art folders under resources/Art).
void RegisterScenePreparation(engine::SceneManager& scenes, const char* sceneName);

} // namespace slapduel
