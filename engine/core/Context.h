#pragma once
// The run's services in one place. A context owns every service of a run (application
// state, the random source, object identities, time, input, the screen, preferences, web
// requests, the sound mixer, the object world and the scenes) and holds the backends and outside
// services plugged in by type (renderer, sound, physics, UI input, native services).
//
// It is reached one way, Context::Current(), and a missing context or service stops the
// program with its name instead of handing out a stand-in. Making a context makes it the
// current one; the one before comes back when it ends. The engine's main loop owns one;
// a test of a single service may make a bare one.
#include "engine/app/Application.h"
#include "engine/app/Input.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Random.h"
#include "engine/core/TypeNumber.h"
#include "engine/net/WebRequests.h"
#include "engine/object/Object.h"
#include "engine/object/World.h"
#include "engine/render/Screen.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/Preferences.h"
#include "engine/time/Time.h"

#include <cstddef>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace engine {

class Context {
public:
    Context();
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // The current context; stops the program when there is none.
    static Context& Current();
    // True while a context exists (for objects that may outlive every run, e.g. a handle
    // held by a process-wide singleton).
    static bool Exists();

    // A plugged-in service by type: Provide while it lives, Withdraw when it ends.
    template <typename T>
    void Provide(T& service) {
        const std::size_t slot = ServiceSlot<T>();
        if (slot >= Plugged.size()) Plugged.resize(slot + 1, nullptr);
        Plugged[slot] = &service;
    }
    template <typename T>
    void Withdraw(const T& service) {
        const std::size_t slot = ServiceSlot<T>();
        if (slot < Plugged.size() && Plugged[slot] == &service) Plugged[slot] = nullptr;
    }
    // The service, or null when this run has none (a renderer in a pure-logic run).
    template <typename T>
    T* Find() const {
        const std::size_t slot = ServiceSlot<T>();
        return slot < Plugged.size() ? static_cast<T*>(Plugged[slot]) : nullptr;
    }
    // The service; stops the program with the type's name when it is missing.
    template <typename T>
    T& Get() const {
        if (T* s = Find<T>()) return *s;
        Missing(typeid(T).name());
    }

private:
    // Made first and ended last, so every service below is made and torn down while this
    // context is the current one.
    struct Registration {
        explicit Registration(Context* self);
        ~Registration();
        Context* Previous;
    } Current_;

public:
    ApplicationState App;
    RandomState RandomSource;
    ObjectRegistry Registry;
    TimeState TimeData;
    Input InputState;
    ScreenState Screen;
    Preferences Prefs;
    WebRequests Web; // before the world: requests its objects own are cancelled as they end
    AudioMixer Mixer;
    World Objects;
    SceneManager Scenes;

private:
    [[noreturn]] static void Missing(std::string_view what);
    // Finding a service is an index into a short table: native services, ads and the
    // renderer are asked for several times every frame.
    template <typename T>
    static std::size_t ServiceSlot() {
        return detail::TypeNumber<Context, T>();
    }
    std::vector<void*> Plugged; // by ServiceSlot<T>(); null where nothing is plugged in
};

} // namespace engine
