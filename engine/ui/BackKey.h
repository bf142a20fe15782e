#pragma once
// The back key: Escape on the desktop, the phone's back button or gesture. One press closes
// the dialog on top, and only that one. A dialog (or a screen) carries a BackKey whose OnBack
// says what closing means there (hide it, cancel, resume, go back to the menu); of the BackKeys
// active in the scene, the one shown last answers the press.
//
//   auto& back = dialog->AddComponent<engine::BackKey>();
//   back.OnBack = [h = engine::Handle<GameObject>(dialog)] { engine::SetActive(h, false); };
//
// A screen that should do something when no dialog is open (the duel pauses, the main menu
// asks before quitting) carries one on its own root: it was shown before its dialogs, so they
// answer first.
#include "engine/object/Component.h"

#include <functional>

namespace engine {

class BackKey : public Component {
    SD_COMPONENT(BackKey)
public:
    std::function<void()> OnBack; // empty: the press is taken and nothing happens

    void OnEnable() override;
    void Update() override;
    // Update only answers the back key, and no key goes down in a frame nobody plays.
    bool IdleUntil(IdleHorizon&) const override { return true; }

    // Hands this frame's back press to the BackKey on top (once a frame, whichever BackKey
    // updates first); true when a press was handed on in this frame.
    static bool Dispatch();
    // The BackKey that would answer a press now, or null.
    static BackKey* Top();

private:
    long long ShownAt = 0; // order of showing: a later one sits on top
};

} // namespace engine
