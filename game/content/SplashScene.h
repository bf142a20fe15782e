#pragma once
// The first scene, "SplashScreen": the studio's logo over the splash background, the splash
// controller (the start-up handshake, then a fade into "GamePlay" after WaitTime), and the
// services kept for the whole run that the first scene holds: the coin store, the reminder
// manager, the leaderboard manager and the project data fetch.
namespace engine {
class Scene;
}

namespace slapduel {

inline constexpr const char* SplashSceneName = "SplashScreen";
inline constexpr float SplashWaitTime = 3.f; // seconds the splash stays

void BuildSplashScene(engine::Scene& scene);

} // namespace slapduel
