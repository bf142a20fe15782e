#include "game/duel/DeActive.h"

#include "engine/object/GameObject.h"
#include "engine/object/MethodRegistry.h"

namespace {
const bool Registered = engine::RegisterMethods<DeActive>({{"TurnOff", &DeActive::TurnOff}});
}

void DeActive::OnEnable() { Invoke("TurnOff", Delay); }

// A notice hidden and shown again before the first countdown ran out starts a fresh one
// instead of vanishing early.
void DeActive::OnDisable() { CancelInvoke("TurnOff"); }

void DeActive::TurnOff() { Owner().SetActive(false); }
