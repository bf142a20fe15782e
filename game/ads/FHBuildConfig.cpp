/*
 * Reads the build's record from its JSON resource and looks up a studio's privacy page in it, with
 * "no page" as an ordinary result that callers must handle.
 */
#include "game/ads/FHBuildConfig.h"

#include "engine/core/Log.h"
#include "engine/json/JsonRecord.h"
#include "engine/scene/Resources.h"

namespace Halcyra::Fairhaul {

FHBuildConfig FHBuildConfig::Load() {
    FHBuildConfig config;
    const auto asset = engine::Resources::LoadText(ResourcePath);
    // A missing file is a normal case, so it gives the empty record without a log line.
    if (asset.Is(engine::ReadFailure::Missing)) return config;
    if (asset.Is(engine::ReadFailure::Unreadable)) {
        engine::Log::Error("FHBuildConfig unreadable: " + asset.Error());
        return config;
    }
    if (auto read = engine::json::FromJsonOverwrite(*asset, config); !read) {
        engine::Log::Error("FHBuildConfig unreadable: " + engine::Resources::FullPath(ResourcePath, ".json") + ": " +
                           read.Error());
        // A fresh record, not config: the overwrite may have filled some fields before it failed.
        return {};
    }
    return config;
}

std::optional<std::string> FHBuildConfig::PrivacyPolicy(Brands brand) const {
    // Stays null when no case matches, so a value outside the enumeration ends like an empty
    // entry.
    const std::string* page = nullptr;
    switch (brand) {
    case Brands::Emberlynx: page = &PrivacyPolicy_Emberlynx; break;
    case Brands::Quillstone: page = &PrivacyPolicy_Quillstone; break;
    case Brands::Vexmoor: page = &PrivacyPolicy_Vexmoor; break;
    case Brands::Duskhaven: page = &PrivacyPolicy_Duskhaven; break;
    }
    if (!page || page->empty()) return std::nullopt;
    return *page;
}

} // namespace Halcyra::Fairhaul
