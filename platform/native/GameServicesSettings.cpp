#include "platform/native/GameServicesSettings.h"

#include "engine/json/JsonRecord.h"
#include "engine/scene/Resources.h"

namespace platform {

GameServicesSettings GameServicesSettings::Load(std::string* error) {
    GameServicesSettings settings;
    auto asset = engine::Resources::LoadText(ResourcePath);
    if (asset.Status == engine::AssetStatus::Missing) return settings;
    if (asset.Status == engine::AssetStatus::Unreadable) {
        if (error) *error = "Game services settings unreadable: " + asset.Error;
        return settings;
    }
    GameServicesSettings loaded;
    if (auto r = engine::json::FromJsonOverwrite(asset.Text, loaded); !r) {
        if (error) *error = "Game services settings unreadable: " + r.Error();
        return settings;
    }
    return loaded;
}

} // namespace platform
