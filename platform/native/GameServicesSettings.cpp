/*
 * Loads the leaderboard settings, telling a missing asset, which gives the defaults, from an
 * unreadable one, which fails.
 */
#include "platform/native/GameServicesSettings.h"

#include "engine/json/JsonRecord.h"
#include "engine/scene/Resources.h"

namespace platform {

engine::Result<GameServicesSettings> GameServicesSettings::Load() {
    auto asset = engine::Resources::LoadText(ResourcePath);
    if (asset.Is(engine::ReadFailure::Missing)) return GameServicesSettings{};
    if (asset.Is(engine::ReadFailure::Unreadable))
        return engine::Fail("Game services settings unreadable: " + asset.Error());
    GameServicesSettings loaded;
    // A parse failure returns here, so a partly filled `loaded` never reaches the caller.
    if (auto r = engine::json::FromJsonOverwrite(*asset, loaded); !r)
        return engine::Fail("Game services settings unreadable: " + r.Error());
    return loaded;
}

} // namespace platform
