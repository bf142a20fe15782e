#pragma once
// The bot's way to another fighter between two duels, tapped through the screens a player
// uses: the end dialog's MENU control, the main menu's Fighters control, the character
// screen's arrows to the next fighter after the one in the ring that the save owns or can
// buy (the coin price is paid first and the "Player Unlocked" alert answered; when none
// comes after it, the nearest before it), SELECT, home, and the menu is left for PLAY.
// A full-screen ad that comes up on the way (the character screen shows one) is closed
// first, as nothing under it takes a tap. One tap at most per frame; the caller runs the frames.
#include "engine/object/GameObject.h"

#include <set>
#include <string>

namespace slapduel {

class FighterChange {
public:
    enum class State { Idle, Running, Changed, NoneOther, Failed };

    // Starts from the end dialog on show (the one with the MENU control).
    void Start(engine::GameObject& endDialog);
    // One frame's look and tap; gives the state after it. Changed and NoneOther leave the
    // main menu on show with its PLAY control not yet tapped.
    State Step();
    State Current() const { return Now; }
    bool Busy() const { return Now == State::Running; }

    const std::string& Fighter() const { return Chosen; } // the name shown when SELECT was tapped
    int PricePaid() const { return Paid; }                 // coins, 0 when it was owned
    const std::string& Problem() const { return Why; }

    // Real seconds a step may wait for a screen before the change fails.
    static constexpr double WaitLimit = 30.0;

private:
    enum class Phase { LeaveDialog, ToMenu, ToPanel, Browse, Unlocked, Home };
    State Fail(std::string why);
    State Browse(engine::GameObject& panel);

    State Now = State::Idle;
    Phase At = Phase::LeaveDialog;
    engine::Handle<engine::GameObject> Dialog;
    bool Backward = false;        // the arrows ran out forwards: walk back along the screen
    bool PassedCurrent = false;   // the fighter in the ring has been on show
    bool Selected = false;        // SELECT was tapped (NoneOther when false at home)
    std::set<std::string> Tried;  // fighters whose purchase was tapped, never asked twice
    double PhaseStarted = 0;
    std::string Chosen, Why;
    int Paid = 0;
};

} // namespace slapduel
