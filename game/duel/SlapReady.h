#pragma once
// Receives the slap animation's events on the character model and relays them to the hand IK.
#include "engine/object/Component.h"
#include "game/duel/IKControl.h"

class SlapReady : public engine::Component {
    SD_COMPONENT(SlapReady)
public:
    engine::Handle<IKControl> ik;
    // Defined beside the method registration, which keeps that registration in every program.
    ~SlapReady() override;

    void Ready(); // the wind-up begins: hand to the ready point
    void Slap();  // the swing is over: guide points hidden
};
