/*
 * Maps sound types to clip paths and builds the sound controller that uses them.
 * CreateSFXController sets the mixer's headroom, makes a root object with a music and an effects
 * source below it, and adds the controller. It then fills in clips, volumes and sources, unless
 * another controller was already there.
 */
#include "game/content/SoundBank.h"

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/object/GameObject.h"
#include "game/scenes/LMC_SFXController.h"

#include <string>

namespace Halcyra::Loomcraft::Content {

// The views point at string literals, so they stay valid for the whole run.
std::string_view ClipFor(Shared::SoundType type) {
    using Shared::SoundType;
    switch (type) {
    case SoundType::GameSplash:
        return "Audio/GameSplash";
    case SoundType::MenusMusic:
        return "Audio/MenusMusic";
    case SoundType::GamePlayMusic:
        return "Audio/GamePlayMusic";
    case SoundType::LevelComplete:
        return "Audio/LevelComplete";
    case SoundType::LevelFailed:
        return "Audio/LevelFailed";
    case SoundType::ButtonPressed:
        return "Audio/ButtonPressed";
    case SoundType::CountDown:
        return "Audio/CountDown";
    case SoundType::VirtualItemPurchased:
        return "Audio/VirtualItemPurchased";
    case SoundType::SlapSound:
        return "Audio/SlapSound";
    case SoundType::ShoutSound:
        return "Audio/ShoutSound";
    }
    // Reached by a value that matches no enumerator, such as a number cast to SoundType.
    return {};
}

LMC_SFXController* CreateSFXController() {
    using Shared::SoundType;
    engine::AudioMixer::Get().SetHeadroom(MixHeadroom);
    auto* root = engine::GameObject::Create(std::string(SFXControllerName));

    auto* musicObject = engine::GameObject::Create("Music", root);
    auto& music = musicObject->AddComponent<engine::AudioSource>();
    music.Group = engine::AudioGroup::Music;
    // Background music repeats until it is stopped or replaced; the effects source below is not
    // set to loop.
    music.Loop = true;
    auto* effectsObject = engine::GameObject::Create("Effects", root);
    auto& effects = effectsObject->AddComponent<engine::AudioSource>();
    effects.Group = engine::AudioGroup::SFX;

    // A controller that finds another one alive destroys its whole object at once.
    const bool first = LMC_SFXController::Instance() == nullptr;
    // Instance had to be read before this line, since afterwards it is no longer clear whether the
    // controller found there is the new one.
    root->AddComponent<LMC_SFXController>();
    // The root and both sources are already destroyed in this case, so nothing below may touch
    // them.
    if (!first) return nullptr;
    auto& controller = *LMC_SFXController::Instance();
    auto clip = [](SoundType type) { return std::string(ClipFor(type)); };
    controller.SoundFadeDuration = SoundFadeDuration;
    controller.SplashScreen = clip(SoundType::GameSplash);
    controller.MenusMusic = clip(SoundType::MenusMusic);
    controller.GamePlayMusic = clip(SoundType::GamePlayMusic);
    controller.MenusMusicVolume = MenusMusicVolume;
    controller.GamePlayVolume = GamePlayVolume;
    controller.LevelComplete = clip(SoundType::LevelComplete);
    controller.LevelFailed = clip(SoundType::LevelFailed);
    controller.CountDown = clip(SoundType::CountDown);
    controller.SlapSound = clip(SoundType::SlapSound);
    controller.Shout = clip(SoundType::ShoutSound);
    controller.ButtonPress = clip(SoundType::ButtonPressed);
    controller.VirtualItemPurchase = clip(SoundType::VirtualItemPurchased);
    controller.BGAudioSource = &music;
    controller.SFXAudioSource = &effects;
    controller.SoundMixer = &engine::AudioMixer::Get();
    return &controller;
}

} // namespace Halcyra::Loomcraft::Content
