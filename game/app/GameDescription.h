#pragma once
// Slap Duel's identity as handed to the engine and platform layers at start-up: names,
// folders, the command line's help and the rating dialog's texts.
#include "engine/app/AppDescription.h"

namespace slapduel {

const engine::AppDescription& GameDescription();

} // namespace slapduel
