/*
 * Registers Ready and Slap by name for animation events; without a live IK handle, both do
 * nothing.
 */
#include "game/duel/SlapReady.h"

#include "engine/object/MethodRegistry.h"

namespace {
const bool Registered = engine::RegisterMethods<SlapReady>({{"Ready", &SlapReady::Ready}, {"Slap", &SlapReady::Slap}});
}

SlapReady::~SlapReady() = default;

void SlapReady::Ready() {
    if (auto* k = ik.Get()) k->SlapReady();
}

void SlapReady::Slap() {
    if (auto* k = ik.Get()) k->SlapDone();
}
