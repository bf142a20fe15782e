#pragma once
// The game's draw layers by name, back to front, in one table. World sprites, shapes and
// particles sort by these among themselves; canvases (the UI) draw over the world in their
// own order. A new layer goes between its neighbours here, not as a number at its use.
namespace slapduel::DrawLayer {

// ---- The world, behind the fighters ----
inline constexpr int Backdrop = -100;
inline constexpr int Crowd = -60;
inline constexpr int Table = -20;
inline constexpr int Shadow = -10;
// ---- The fighters: each draws its parts from here up, in its art's part order ----
inline constexpr int PlayerFighter = 100;
inline constexpr int OpponentFighter = 101;
// ---- The world, in front of the fighters ----
inline constexpr int HeadStars = 255;
inline constexpr int SlapSpark = 258;
inline constexpr int HitEffect = 260;
inline constexpr int Confetti = 270;
inline constexpr int AimMarker = 300;
inline constexpr int RatingWord = 320;

// ---- The engine tour's world (its own scene) ----
inline constexpr int DemoStage = -100;
inline constexpr int DemoFloor = -10;
inline constexpr int DemoSprite = 1;      // the heads, over the shapes
inline constexpr int DemoSpriteOnTop = 2; // the turned head, over its neighbour

// ---- Canvases ----
inline constexpr int SceneCanvas = 0;   // splash and loading screens
inline constexpr int PanelCanvas = 10;  // main menu, fighter selection, level panel
inline constexpr int HouseAd = 300;     // icon, banner, native and video house ads over the panels
inline constexpr int CoinStore = 500;   // the coin store over every panel
inline constexpr int HouseInterstitial = 700; // a full-screen house ad over the panels and the store
inline constexpr int ConsentDialog = 800; // the privacy consent over every panel and the store
inline constexpr int FadeOverlay = 1000; // the fader over everything

} // namespace slapduel::DrawLayer
