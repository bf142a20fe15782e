#include "engine/ui/BackKey.h"

#include "engine/app/Input.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/time/Time.h"

namespace engine {
namespace {
long long ShowCounter = 0;
// The frame whose press has been handed on, per input state (each engine has its own).
const Input* HandledInput = nullptr;
long long HandledFrame = -1;
} // namespace

void BackKey::OnEnable() { ShownAt = ++ShowCounter; }

void BackKey::Update() { Dispatch(); }

BackKey* BackKey::Top() {
    BackKey* top = nullptr;
    for (auto* key : World::Current().FindObjectsOfType<BackKey>())
        if (key->IsActiveAndEnabled() && (!top || key->ShownAt > top->ShownAt)) top = key;
    return top;
}

bool BackKey::Dispatch() {
    if (!Input::GetKeyDown("escape")) return false;
    const Input* input = &Input::Get();
    const long long frame = Time::FrameCount();
    if (HandledInput == input && HandledFrame == frame) return true;
    HandledInput = input;
    HandledFrame = frame;
    BackKey* top = Top();
    if (!top || !top->OnBack) return top != nullptr;
    auto action = top->OnBack; // the action may destroy its BackKey
    action();
    return true;
}

} // namespace engine
