#pragma once
// The first scene, "SplashScreen": the studio's logo over the splash background, the splash
// controller (the start-up handshake, then a fade into "GamePlay" after WaitTime), and the
// services kept for the whole run that the first scene holds: the coin store, the reminder
// manager, the leaderboard manager and the project data fetch.
#include <string>
#include <vector>

namespace engine {
class Scene;
}

namespace slapduel {

inline constexpr const char* SplashSceneName = "SplashScreen";
inline constexpr float SplashWaitTime = 3.f; // seconds the splash stays

void BuildSplashScene(engine::Scene& scene);

// The art the splash's first frames draw (its backdrop for the screen's orientation, the
// studio's logo and the fader's logo over it), to read ahead while the window opens.
std::vector<std::string> SplashArt(bool portrait);
// The art the main menu's first frame draws, read ahead while the splash shows.
std::vector<std::string> FirstMenuArt();

} // namespace slapduel
