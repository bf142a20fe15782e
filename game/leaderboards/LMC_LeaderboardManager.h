#pragma once
// The leaderboard access point: its list of leaderboard identifiers comes from the native
// services' game-services settings; the score and display operations are there for a
// game that wants leaderboards and do nothing in this one. Kept across scene loads; a
// second manager destroys itself.
#include "engine/object/Component.h"
#include "platform/native/GameServicesSettings.h"

#include <optional>
#include <string>
#include <vector>

namespace Halcyra::Loomcraft {

class LMC_LeaderboardManager : public engine::Component {
    SD_COMPONENT(LMC_LeaderboardManager)
public:
    enum class eLeaderboardTimeScope { TODAY = 0, WEEK = 1, ALL_TIME = 2 };

    static LMC_LeaderboardManager* Instance() { return instance.Get(); }

    eLeaderboardTimeScope TimeScope = eLeaderboardTimeScope::TODAY;
    int MaxResults = 20;
    std::vector<std::string> m_leaderboardGIDList;
    std::string m_curLeaderboardGID;
    std::optional<platform::LeaderboardMetadata> m_curLeaderboard;

    void Awake() override;
    void Start() override;

    void ExtractGID();
    void StartLeaderboard() {}
    void AuthenticateUser() {}
    std::optional<platform::LeaderboardMetadata> CreateLeaderboardWithGlobalID(const std::string&) { return std::nullopt; }
    void ReportScoreWithGlobalID(int) {}
    void OpenLeaderboard() {}
    void UpdateLeaderboardScore(int) {}

private:
    static inline engine::Handle<LMC_LeaderboardManager> instance;
};

} // namespace Halcyra::Loomcraft
