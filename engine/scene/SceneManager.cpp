/*
 * Switches scenes by three routes that all end in Activate: LoadSceneNow at once, LoadScene by
 * leaving a name for ApplyPending, and LoadSceneAsync by queueing an operation that StepAsync
 * advances. Entries holds each registered name's builder and preparation steps, and a name is
 * checked against it when the load is requested. Queued loads move only when StepAsync and
 * ApplyPending are called.
 */
#include "engine/scene/SceneManager.h"

#include "engine/app/Application.h"
#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/object/World.h"

namespace engine {

SceneManager& SceneManager::Get() { return Context::Current().Scenes; }

void SceneManager::Register(std::string name, Builder build) { Entries[std::move(name)].Build = std::move(build); }

void SceneManager::AddPreparation(std::string_view name, PreparationStep step) {
    auto it = Entries.find(name);
    if (it != Entries.end()) it->second.Preparation.push_back(std::move(step));
}

bool SceneManager::IsRegistered(std::string_view name) const { return Entries.find(name) != Entries.end(); }

bool SceneManager::LoadScene(std::string_view name) {
    if (!IsRegistered(name)) {
        Log::Error("LoadScene: no scene named " + Log::Quote(name));
        return false;
    }
    // A second request before ApplyPending overwrites the first, so the last one wins.
    Pending = std::string(name);
    return true;
}

bool SceneManager::LoadSceneNow(std::string_view name) {
    if (!IsRegistered(name)) {
        Log::Error("LoadScene: no scene named " + Log::Quote(name));
        return false;
    }
    return Activate(std::string(name));
}

void SceneManager::FailBuild(std::string reason) {
    // The first reason is kept, so an exception thrown after a builder reported its failure does
    // not hide it.
    if (BuildFailure.empty()) BuildFailure = std::move(reason);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    if (!IsRegistered(name)) {
        Log::Error("LoadSceneAsync: no scene named " + Log::Quote(name));
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    op->Name = std::string(name);
    AsyncOps.push_back(op);
    return op;
}

void SceneManager::StepAsync() {
    for (std::size_t i = 0; i < AsyncOps.size();) {
        auto op = AsyncOps[i];
        auto& entry = Entries[op->Name];
        const std::size_t total = entry.Preparation.size();
        if (op->StepsDone < total) {
            entry.Preparation[op->StepsDone++]();
        } else if (op->StepsDone == total) {
            ++op->StepsDone; // one frame with nothing left to prepare
        }
        // With four steps the first call gives 0.225 and the fourth 0.9; the fifth raises
        // StepsDone to 5, which min caps at 4.
        op->ProgressValue = total == 0 ? 0.9f
                                       : 0.9f * static_cast<float>(std::min(op->StepsDone, total)) /
                                             static_cast<float>(total);
        if (op->StepsDone > total && op->AllowSceneActivation) {
            // Erased before activation because the builder may start loads that change AsyncOps;
            // the copied pointer keeps the operation alive.
            AsyncOps.erase(AsyncOps.begin() + static_cast<std::ptrdiff_t>(i));
            Activate(op->Name);
            op->ProgressValue = 1.f;
            op->Done = true;
            continue;
        }
        ++i;
    }
}

void SceneManager::ApplyPending() {
    if (Pending.empty()) return;
    std::string name = std::move(Pending);
    // Emptied before activation, so a LoadScene call from the builder stays queued for the next
    // ApplyPending.
    Pending.clear();
    Activate(name);
}

bool SceneManager::Activate(const std::string& name) {
    auto& world = World::Current();
    world.FlushDestroyed();
    Scene& scene = world.ReplaceActiveScene(name);
    ActiveName = name;
    // Drops a reason left by a FailBuild call made outside a build, which would otherwise fail
    // this scene.
    BuildFailure.clear();
    // A builder reading data it did not expect (a JSON value of the wrong type) may throw;
    // that scene cannot be built either, and the exception goes no further.
    try {
        Entries[name].Build(scene);
    } catch (const std::exception& e) {
        FailBuild(e.what());
    } catch (...) {
        FailBuild("an unknown error");
    }
    if (!BuildFailure.empty()) {
        Log::Error("Scene " + Log::Quote(name) + " cannot be built: " + BuildFailure);
        BuildFailure.clear();
        Application::Quit(kCannotBuildExitCode);
        return false;
    }
    SceneLoaded.Raise(name);
    return true;
}

} // namespace engine
