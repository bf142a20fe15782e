/*
 * Keeps a single manager across scenes and fills its identifier list from the native settings when
 * it starts.
 */
#include "game/leaderboards/LMC_LeaderboardManager.h"

#include "engine/object/GameObject.h"
#include "engine/object/MethodRegistry.h"
#include "platform/native/NativeServices.h"

namespace Halcyra::Loomcraft {
namespace {
const bool Registered = engine::RegisterMethods<LMC_LeaderboardManager>({
    {"ExtractGID", &LMC_LeaderboardManager::ExtractGID},
});
}

void LMC_LeaderboardManager::Awake() {
    // A handle to a destroyed manager is not live, so a new one may take over. The return matters
    // because DestroyImmediate ends this object.
    if (instance.IsLive() && instance.Get() != this) {
        engine::GameObject::DestroyImmediate(&Owner());
        return;
    }
    instance = this;
    engine::GameObject::DontDestroyOnLoad(&Owner());
}

void LMC_LeaderboardManager::Start() { ExtractGID(); }

void LMC_LeaderboardManager::ExtractGID() {
    // Building a fresh list lets repeated calls replace the identifiers instead of appending
    // duplicates.
    std::vector<std::string> ids;
    for (const auto& board : platform::NativeServices::Current().GameServices().Leaderboards) ids.push_back(board.GlobalID);
    m_leaderboardGIDList = std::move(ids);
}

} // namespace Halcyra::Loomcraft
