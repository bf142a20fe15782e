#pragma once
// The look of one character model: which head sprite shows (idle, hit, knocked out) and
// the push a falling rag doll gets away from the slap that felled it.
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/physics/RigidBody.h"

class FighterLook : public engine::Component {
    SD_COMPONENT(FighterLook)
public:
    engine::Handle<engine::GameObject> HeadIdle, HeadHit, HeadKO;
    engine::Handle<engine::RigidBody> HeadBody, TorsoBody;
    float Facing = 1.f;          // +1 faces right, -1 faces left
    float KnockImpulse = 18.f; // the whole body's push backwards at the fall, kg·units/s
    float KnockLift = 0.35f;   // how much of it goes up, against one part backwards

    void ShowKO();
    void ShowIdle(); // the standing face again (a revive)
    // Pushes the (now dynamic) rag doll backwards, away from the slap.
    void Knock();
};
