#pragma once
// Puts its object at a set world position before the object's first frame.
#include "engine/core/Math.h"
#include "engine/object/Component.h"

class ObjectPos : public engine::Component {
    SD_COMPONENT(ObjectPos)
public:
    engine::Vec2 StartPos{};

    void Start() override;
};
