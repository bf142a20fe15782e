#pragma once
// The audio settings panel: a music and an effects slider that change the mixer live while
// they move, and buttons that save the change (to the save file) or discard it (sliders and
// mixer back to the saved values). Both buttons close the panel.
#include "engine/object/Component.h"
#include "engine/object/Object.h"

namespace engine {
class Slider;
}

namespace Halcyra::Loomcraft {

class LMC_GameSettings : public engine::Component {
    SD_COMPONENT(LMC_GameSettings)
public:
    engine::Handle<engine::Slider> MusicSlider;
    engine::Handle<engine::Slider> SFXSlider;

    // Sliders from SaveData::Instance.
    void LoadStoredValues();
    // Bound to the sliders' value-changed events: the slider's value to the mixer.
    void SetMusicVolume();
    void SetSFXVolume();
    // Bound to the buttons.
    void SaveSettings();
    void DiscardSettings();

    void OnEnable() override;
};

} // namespace Halcyra::Loomcraft
