#pragma once
// A clip made in code for animator tests: name, length, looping, events and curves.
#include "engine/anim/Animator.h"

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

inline std::shared_ptr<engine::AnimationClip> Clip(std::string name, float length, bool loop,
                                                   std::vector<engine::AnimationEvent> events = {},
                                                   std::vector<engine::AnimationCurve> curves = {}) {
    auto c = std::make_shared<engine::AnimationClip>();
    c->Name = std::move(name);
    c->Length = length;
    c->Loop = loop;
    c->Events = std::move(events);
    c->Curves = std::move(curves);
    return c;
}

} // namespace testsupport
