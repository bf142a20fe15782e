#pragma once
// The game-services settings of the native services: which leaderboards the game has, each
// with its global identifier and its per-store identifiers. Read from the resources asset
// "Halcyra/NativeServices/GameServicesSettings" (JSON); a missing asset means no leaderboards.
#include "engine/core/Result.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct LeaderboardMetadata {
    std::string GlobalID; // the name the game uses
    std::string IOSID;
    std::string AndroidID;

    template <typename V>
    void Reflect(V& v) {
        v("GlobalID", GlobalID);
        v("IOSID", IOSID);
        v("AndroidID", AndroidID);
    }
};

struct GameServicesSettings {
    bool IsEnabled = true;
    std::vector<LeaderboardMetadata> Leaderboards;

    template <typename V>
    void Reflect(V& v) {
        v("IsEnabled", IsEnabled);
        v("Leaderboards", Leaderboards);
    }

    static constexpr std::string_view ResourcePath = "Halcyra/NativeServices/GameServicesSettings";
    // The shipped asset; defaults (no leaderboards) when it is missing. Fails with the reason
    // when it is unreadable (the caller then goes on with the defaults).
    static engine::Result<GameServicesSettings> Load();
};

} // namespace platform
