/*
 * Loads the settings resource and checks it step by step, falling back to an empty key at each
 * failure, so the caller gets either a well-formed key or none.
 */
#include "platform/attribution/AttributionSettings.h"

#include "engine/core/Log.h"
#include "engine/scene/Resources.h"
#include "platform/attribution/Attribution.h"

#include <nlohmann/json.hpp>

namespace platform {

AttributionSettings AttributionSettings::Load() {
    AttributionSettings settings;
    const auto asset = engine::Resources::LoadText(Path);
    const std::string where = engine::Resources::FullPath(Path, ".json");
    if (asset.Status == engine::AssetStatus::Missing) return settings;
    if (asset.Status == engine::AssetStatus::Unreadable) {
        engine::Log::Error(where + ": " + asset.Error);
        return settings;
    }
    // With exceptions turned off, broken JSON gives a discarded value, which is not an object, so
    // the check below catches it along with a top-level array or number.
    const auto json = nlohmann::json::parse(asset.Text, nullptr, false);
    if (!json.is_object()) {
        engine::Log::Error(where + ": not a settings record");
        return settings;
    }
    // An absent key gives an empty text silently; one of another type is logged first.
    auto text = [&](const char* key) -> std::string {
        auto it = json.find(key);
        if (it == json.end()) return {};
        if (!it->is_string()) {
            engine::Log::Error(where + ": \"" + key + "\" is not a text");
            return {};
        }
        return it->get<std::string>();
    };
    settings.ApiKey = text("ApiKey");
    if (!settings.ApiKey.empty() && !Attribution::IsValidApiKey(settings.ApiKey)) {
        engine::Log::Error(where + ": \"ApiKey\" is not 32 upper-case letters and digits");
        settings.ApiKey.clear();
    }
    return settings;
}

} // namespace platform
