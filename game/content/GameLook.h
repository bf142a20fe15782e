#pragma once
// The game's look in one place: the colours every screen draws with, the type sizes of its
// recurring labels and the button styles. Screens name a role from here ("Ink", "Badge",
// "PillButton") instead of writing a colour or a size of their own, so a change of look is a
// change of this file. One colour per role: the cream-and-wood menus set the values, and the
// duel, the settings, the consent dialog and the engine tour draw with the same ones.
#include "engine/core/Math.h"

namespace slapduel::Look {

using engine::Color;

// ---- Letters ----
inline constexpr Color Ink = Color::Hex(0x4a2c17);     // letters on the cream panels and cards
inline constexpr Color Outline = Color::Hex(0x2b1a0e); // the edge around white and gold letters
inline constexpr Color White = Color::Hex(0xffffff);
inline constexpr Color Gold = Color::Hex(0xffd23f); // counts, titles and rewards

// ---- Signals ----
inline constexpr Color Green = Color::Hex(0x2e9e4f);  // done, owned, ticked
inline constexpr Color Red = Color::Hex(0xd7263d);    // a notice that wants the player
inline constexpr Color Spent = Color::Hex(0x8a8296);  // a used-up heart

// ---- Shades ----
inline constexpr Color Badge = Color::Rgba(30, 20, 40, 170); // the dark pill behind a counter
inline constexpr Color Dim = Color::Rgba(10, 14, 30, 170);   // over the screen behind a dialog
inline constexpr Color FighterShadow = Color::Rgba(20, 10, 30, 90);
inline constexpr Color FarSide = Color::Rgba(205, 200, 210); // a fighter's far-side limbs, in shade
inline constexpr Color FadeCover = Color::Hex(0x1b1d3a); // the fader's cover between scenes

// ---- Cards and boxes on a panel ----
inline constexpr Color Card = Color::Rgba(255, 255, 255, 215);          // a store card
inline constexpr Color CardOutOfReach = Color::Rgba(255, 255, 255, 120); // one the player cannot afford
inline constexpr Color ArtOutOfReach = Color::Rgba(140, 140, 150, 200);  // its picture
inline constexpr Color BoxFrame = Color::Hex(0x6b4424); // a check box's rim
inline constexpr Color BoxFace = Color::Hex(0xfff8e8);

// ---- Type sizes (canvas pixels) ----
inline constexpr float PanelTitleSize = 40.f;  // a menu panel's ribbon title
inline constexpr float DialogTitleSize = 48.f; // a duel dialog's ribbon title
inline constexpr float CaptionSize = 40.f;     // a pill button's caption
inline constexpr float DuelCaptionSize = 36.f; // a pill button's caption in the duel's dialogs
inline constexpr float BodySize = 28.f;        // running text on a panel
inline constexpr float SettingLabelSize = 38.f;
// The edge around letters: thicker on large letters.
inline constexpr float OutlineWidth = 2.5f;
inline constexpr float LargeOutlineWidth = 4.f;
inline constexpr float LargeLetters = 48.f; // from this size up a label has the thicker edge

// ---- Buttons ----
// A button is the sprite "Art/UI/button_<colour>" ("green", "blue", "yellow", "red",
// "purple", "round") showing its "_pressed" twin while held.
inline constexpr float PillSlice = 44.f;     // the pill's corners kept when it stretches
inline constexpr float DuelPillSlice = 40.f; // the duel's dialogs' pills
inline constexpr float WideSlice = 40.f;     // the settings window's wide buttons

// ---- House ads: white cards with dark letters, the studio's yellow "AD" badge ----
namespace HouseAd {
inline constexpr Color Card = Color::Hex(0xffffff);
inline constexpr Color CardEdge = Color::Hex(0xe4e7f0);
inline constexpr Color Ink = Color::Hex(0x1e2233);
inline constexpr Color SoftInk = Color::Hex(0x5a6075);
inline constexpr Color Badge = Color::Hex(0xffc531);
inline constexpr Color Shade = Color::Hex(0x0b0d18, 190);
inline constexpr Color Screen = Color::Hex(0x101322);
inline constexpr Color Light = Color::Hex(0xffffff);
inline constexpr Color Black = Color::Hex(0x000000);         // a video's screen before its first picture
inline constexpr Color ActionEdge = Color::Rgba(20, 70, 30, 200); // the edge of a call to action's letters
inline constexpr Color CloseBack = Color::Hex(0x2a2f45, 200);
inline constexpr Color CountdownRing = Color::Hex(0xffffff, 230); // fills round the close control while it counts down
inline constexpr Color TagBack = Color::Hex(0x000000, 140);       // behind the "Sponsored" tag
inline constexpr float ActionSlice = 40.f; // the call-to-action pill's corners
} // namespace HouseAd

} // namespace slapduel::Look
