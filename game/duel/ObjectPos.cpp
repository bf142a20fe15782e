/*
 * Writes StartPos once in Start, so later movement is left alone.
 */
#include "game/duel/ObjectPos.h"

#include "engine/object/GameObject.h"

void ObjectPos::Start() { Owner().SetWorldPosition(StartPos); }
