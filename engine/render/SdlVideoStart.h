#pragma once
// Starts SDL's video and events for a window, without the parts of a desktop start-up the
// game has no use for and that cost a launch most of its window time:
//  - X11's input method reads the locale's whole compose table (some 6,000 lines, about
//    10 ms) when it opens. The game takes no typed text, so the input method opens on an
//    empty table, unless the player has named a compose file of their own (XCOMPOSEFILE).
//  - With no session bus named (DBUS_SESSION_BUS_ADDRESS unset) and none at the user's
//    runtime folder (as under Xvfb or over ssh), D-Bus forks the whole game to launch a bus
//    of its own (about 20 ms, longer for a large process), which nothing else would ever talk
//    to: SDL's screen-saver and input-method calls find no bus instead. A bus the player's
//    session names or keeps at $XDG_RUNTIME_DIR/bus is used as always.
// Both settings are put in the environment only for the call and taken out again, so
// nothing the game launches later (a browser for a link) inherits them.
namespace engine {

// SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS): 0 on success, as SDL answers.
int StartSdlVideo();

} // namespace engine
