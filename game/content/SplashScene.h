#pragma once
// The first scene, "SplashScreen": the studio's logo over the splash background, the splash
// controller (the start-up handshake, then a fade into "GamePlay" after WaitTime), and the
// services kept for the whole run that the first scene holds: the coin store, the reminder
// manager and the leaderboard manager.
#include <string>

namespace engine {
class Engine;
class Scene;
} // namespace engine

namespace slapduel {

inline constexpr const char* SplashSceneName = "SplashScreen";
inline constexpr float SplashWaitTime = 3.f; // seconds the splash stays

void BuildSplashScene(engine::Scene& scene);

// Everything the game's road needs from the program, called once after the engine is made:
// registers the splash and loading scenes (and the gameplay scene's preparation), installs
// the desktop native services (wrapped in a recorder that writes every call to
// `nativeLogFile` when one is given) and plugs them into the frame loop.
void SetUpRoad(engine::Engine& eng, const std::string& nativeLogFile = {});

} // namespace slapduel
