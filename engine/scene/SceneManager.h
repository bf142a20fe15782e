#pragma once
// Scenes registered by name and built by code. LoadScene replaces the active scene at the
// end of the frame (single mode); LoadSceneAsync prepares the scene's resources over
// frames, reports progress and activates it once activation is allowed.
#include "engine/core/Event.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Scene;

class AsyncOperation {
public:
    // 0..0.9 while preparing; 1 once the scene is active.
    float Progress() const { return ProgressValue; }
    bool IsDone() const { return Done; }
    bool AllowSceneActivation = true;
    const std::string& SceneName() const { return Name; }

private:
    friend class SceneManager;
    std::string Name;
    std::size_t StepsDone = 0;
    float ProgressValue = 0.f;
    bool Done = false;
};

class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;
    using PreparationStep = std::function<void()>;

    static SceneManager& Get();

    void Register(std::string name, Builder build);
    // Work done before the scene can activate (loading its images, sounds, ...), one step a frame.
    void AddPreparation(std::string_view name, PreparationStep step);
    bool IsRegistered(std::string_view name) const;

    // Loads at the end of the current frame. False (with a log line) for an unknown name.
    bool LoadScene(std::string_view name);
    // Builds the scene now (used at boot and by tests). False for an unknown name or a
    // scene that could not be built.
    bool LoadSceneNow(std::string_view name);

    // Called by a builder whose scene cannot work (its data is missing or unreadable). The
    // load logs the reason and the engine quits with kCannotBuildExitCode at the end of the
    // frame: a game that cannot show its scene stops instead of running without it.
    void FailBuild(std::string reason);
    static constexpr int kCannotBuildExitCode = 4;
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
    const std::string& ActiveSceneName() const { return ActiveName; }

    // Raised after a scene has been built and become active.
    Event<const std::string&> SceneLoaded;

    // Engine frame hooks.
    // No background load running and no scene switch waiting for the end of the frame.
    bool Idle() const { return Pending.empty() && AsyncOps.empty(); }
    void StepAsync();
    void ApplyPending();

private:
    bool Activate(const std::string& name);
    struct Entry {
        Builder Build;
        std::vector<PreparationStep> Preparation;
    };
    std::map<std::string, Entry, std::less<>> Entries;
    std::string Pending;
    std::vector<std::shared_ptr<AsyncOperation>> AsyncOps;
    std::string ActiveName;
    std::string BuildFailure;
};

} // namespace engine
