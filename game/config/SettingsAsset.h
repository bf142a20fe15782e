#pragma once
// How the kits' settings assets are read: a missing asset gives the defaults quietly, an
// unreadable or malformed one gives the defaults and says why (never half-read settings), and
// the first Instance() reads it once and logs that reason.
#include "engine/core/Log.h"
#include "engine/json/JsonRecord.h"
#include "engine/scene/Resources.h"

#include <memory>
#include <string>
#include <string_view>

namespace slapduel {

// Reads T from the JSON asset at `resourcePath`; `error` (may be null) gets why the defaults
// were used, or "".
template <typename T>
std::unique_ptr<T> LoadSettingsAsset(std::string_view resourcePath, std::string* error) {
    auto settings = std::make_unique<T>();
    const auto asset = engine::Resources::LoadText(resourcePath);
    std::string reason;
    if (asset.Is(engine::ReadFailure::Missing)) return settings;
    if (asset.Is(engine::ReadFailure::Unreadable)) {
        reason = asset.Error();
    } else if (auto read = engine::json::FromJsonOverwrite(*asset, *settings); !read) {
        reason = engine::Resources::FullPath(resourcePath, ".json") + ": " + read.Error();
        settings = std::make_unique<T>(); // no half-read settings
    }
    if (error) *error = reason;
    return settings;
}

// The cached settings, read by `load` the first time; an error is logged under `name`.
template <typename T, typename Load>
T& CachedSettings(std::unique_ptr<T>& cached, std::string_view name, Load load) {
    if (!cached) {
        std::string error;
        cached = load(&error);
        if (!error.empty()) engine::Log::Error(std::string(name) + " unreadable, using the defaults: " + error);
    }
    return *cached;
}

} // namespace slapduel
