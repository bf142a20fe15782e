#pragma once
// The kit's small demo component: its operations forward to the game manager and the coin
// store. With no level controller registered the level forwards do nothing but warn; with
// no coin store OpenStore warns.
#include "engine/object/Component.h"

namespace Halcyra::Loomcraft {

class LMC_Demo : public engine::Component {
    SD_COMPONENT(LMC_Demo)
public:
    void UpdateScore(int Score);
    void GameWin();
    void GameLoose();
    void OpenStore();
};

} // namespace Halcyra::Loomcraft
