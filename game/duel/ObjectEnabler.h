#pragma once
// Shows one object when asked: bound to a control or an animation event of the scene.
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"

class ObjectEnabler : public engine::Component {
    SD_COMPONENT(ObjectEnabler)
public:
    engine::Handle<engine::GameObject> obj;

    void EnableObj();
};
