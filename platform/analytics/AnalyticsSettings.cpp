#include "platform/analytics/AnalyticsSettings.h"

#include "engine/json/JsonRecord.h"
#include "engine/scene/Resources.h"

namespace platform {

bool AnalyticsSettings::Load(AnalyticsSettings& out, std::string* error) {
    auto asset = engine::Resources::LoadText(ResourcePath);
    if (asset.Status == engine::AssetStatus::Missing) {
        if (error) *error = "no analytics set-up at " + std::string(ResourcePath);
        return false;
    }
    if (asset.Status == engine::AssetStatus::Unreadable) {
        if (error) *error = "analytics set-up unreadable: " + asset.Error;
        return false;
    }
    AnalyticsSettings loaded;
    if (auto r = engine::json::FromJsonOverwrite(asset.Text, loaded); !r) {
        if (error) *error = "analytics set-up unreadable: " + r.Error();
        return false;
    }
    out = loaded;
    return true;
}

} // namespace platform
