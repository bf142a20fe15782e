/*
 * Loads the analytics set-up from its resource and turns failures into messages that name the
 * cause.
 */
#include "platform/analytics/AnalyticsSettings.h"

#include "engine/json/JsonRecord.h"
#include "engine/scene/Resources.h"

namespace platform {

// A JSON error is reported as Unreadable too, so Missing means only that there is no asset. The
// caller never gets a half-filled object.
engine::Result<AnalyticsSettings, engine::ReadFailure> AnalyticsSettings::Load() {
    using engine::ReadFailure;
    auto asset = engine::Resources::LoadText(ResourcePath);
    if (asset.Is(ReadFailure::Missing))
        return engine::Fail(ReadFailure::Missing, "no analytics set-up at " + std::string(ResourcePath));
    if (asset.Is(ReadFailure::Unreadable))
        return engine::Fail(ReadFailure::Unreadable, "analytics set-up unreadable: " + asset.Error());
    AnalyticsSettings loaded;
    if (auto r = engine::json::FromJsonOverwrite(*asset, loaded); !r)
        return engine::Fail(ReadFailure::Unreadable, "analytics set-up unreadable: " + r.Error());
    return loaded;
}

} // namespace platform
