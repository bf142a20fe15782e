#pragma once
// Hides its own object 3 seconds of game time after each time it is shown (notices that
// clear themselves). While the game is paused the countdown stands still.
#include "engine/object/Component.h"

class DeActive : public engine::Component {
    SD_COMPONENT(DeActive)
public:
    static constexpr float Delay = 3.f;

    void OnEnable() override;
    void OnDisable() override;
    void TurnOff();
};
