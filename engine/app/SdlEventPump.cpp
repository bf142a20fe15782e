/*
 * Drains SDL's event queue into the current frame's input and passes quit, full screen and pause
 * changes to the engine, window and application. Mouse and touch positions are both turned into
 * frame pixels, so readers of Input need not know which device was used. Key and pointer presses
 * are also handed to the engine's record calls. The pump does not clear the last frame's events,
 * so Input::BeginFrame has to come before it.
 */
#include "engine/app/SdlEventPump.h"

#include "engine/app/Application.h"
#include "engine/app/Engine.h"
#include "engine/render/SdlWindow.h"

#include <algorithm>
#include <cctype>

namespace engine {

std::string SdlKeyName(SDL_Keycode key) {
    switch (key) {
    case SDLK_SPACE: return "space";
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return "escape"; // the phone's back button and the back gesture
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return "return";
    case SDLK_BACKSPACE: return "backspace";
    case SDLK_TAB: return "tab";
    case SDLK_LEFT: return "left";
    case SDLK_RIGHT: return "right";
    case SDLK_UP: return "up";
    case SDLK_DOWN: return "down";
    case SDLK_F11: return "f11";
    case SDLK_F12: return "f12";
    default: break;
    }
    // SDL's codes for letters and digits are their ASCII characters, so the code converts straight
    // to a one-letter name: SDLK_a gives "a".
    if ((key >= SDLK_a && key <= SDLK_z) || (key >= SDLK_0 && key <= SDLK_9)) return std::string(1, char(key));
    // Other keys get SDL's own name in lower case, such as "left shift". Input::IsKnownKey refuses
    // such names, so game code can query them but a script's key command cannot use them.
    std::string name = SDL_GetKeyName(key);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
    return name;
}

void PumpSdlEvents(Engine& engine, SdlWindow& window) {
    if (!window.Window()) return;
    int winW = 1, winH = 1;
    SDL_GetWindowSize(window.Window(), &winW, &winH);
    window.SyncFrameSize();
    // Read after SyncFrameSize so that the scale below uses the updated size. With a window 1280
    // points wide and a frame of 2560 pixels, sx is 2 and a click at x 100 lands on pixel 200.
    const int frameW = window.Width(), frameH = window.Height();
    // Mouse positions come in window points; the frame is in pixels (high-DPI screens).
    const float sx = float(frameW) / float(std::max(1, winW)), sy = float(frameH) / float(std::max(1, winH));
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
        // The loop goes on after a quit, so events still waiting behind it are handled too.
        case SDL_QUIT: engine.Quit(0); break;
        case SDL_KEYDOWN: {
            // The system's auto-repeat would otherwise make GetKeyDown true again and again while
            // a key is held.
            if (ev.key.repeat) break;
            const std::string name = SdlKeyName(ev.key.keysym.sym);
            if (name == "f11") window.ToggleFullscreen();
            engine.Services.InputState.PressKey(name);
            engine.RecordKey(name);
            break;
        }
        case SDL_KEYUP: engine.Services.InputState.ReleaseKey(SdlKeyName(ev.key.keysym.sym)); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // SDL also reports touches as mouse events under this id; without the check a touch
            // would arrive twice, here and as a finger event.
            if (ev.button.which == SDL_TOUCH_MOUSEID) break;
            // A mouse's back button (and a touchpad's back swipe, which arrives as it) is the back key.
            if (ev.button.button == SDL_BUTTON_X1) {
                if (ev.type == SDL_MOUSEBUTTONDOWN) {
                    engine.Services.InputState.PressKey("escape");
                    engine.RecordKey("escape");
                } else {
                    // Pairs with the press above; without it "escape" would stay in the held keys.
                    engine.Services.InputState.ReleaseKey("escape");
                }
                break;
            }
            if (ev.button.button != SDL_BUTTON_LEFT) break;
            const Vec2 p{float(ev.button.x) * sx, float(ev.button.y) * sy};
            const bool down = ev.type == SDL_MOUSEBUTTONDOWN;
            engine.Services.InputState.Pointer({down ? PointerEvent::Kind::Down : PointerEvent::Kind::Up, p});
            if (down) engine.RecordClick(p);
            break;
        }
        case SDL_MOUSEMOTION:
            if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
            // Sent whether or not a button is down, so a Move does not imply a drag.
            engine.Services.InputState.Pointer({PointerEvent::Kind::Move, {float(ev.motion.x) * sx, float(ev.motion.y) * sy}});
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            // SDL gives finger positions as shares of the window, 0 to 1, so 0.5 on a frame 1080
            // pixels wide is pixel 540. The mouse scale does not apply.
            const Vec2 p{ev.tfinger.x * float(window.Width()), ev.tfinger.y * float(window.Height())};
            auto kind = ev.type == SDL_FINGERDOWN ? PointerEvent::Kind::Down
                        : ev.type == SDL_FINGERUP ? PointerEvent::Kind::Up
                                                  : PointerEvent::Kind::Move;
            engine.Services.InputState.Pointer({kind, p});
            if (kind == PointerEvent::Kind::Down) engine.RecordClick(p);
            break;
        }
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) window.SyncFrameSize();
            // A desktop window that loses focus is a phone game sent to the background.
            else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Application::SetPaused(true);
            else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Application::SetPaused(false);
            break;
        // The phone counterparts of losing and gaining focus, leading to the same pause switch.
        case SDL_APP_WILLENTERBACKGROUND: Application::SetPaused(true); break;
        case SDL_APP_DIDENTERFOREGROUND: Application::SetPaused(false); break;
        default: break;
        }
    }
}

} // namespace engine
