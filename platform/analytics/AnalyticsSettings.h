#pragma once
// The analytics SDK's set-up object: which project of the studio's collector the events
// belong to, the key that signs them, and how the desktop SDK batches them. Read from the
// resources asset "Halcyra/Analytics/AnalyticsSettings" (JSON). The secret key signs batches
// and is never sent, logged or recorded.
#include "engine/core/Result.h"
#include "engine/storage/FileSystem.h"

#include <string>
#include <string_view>

namespace platform {

struct AnalyticsSettings {
    int ProjectId = 0;           // the collector's project number; 0 sends nothing
    std::string SecretKey;       // HMAC-SHA256 key of the project's batches; empty sends nothing
    int BatchSize = 100;         // most events in one batch (the collector takes 500 at most)
    float SendDelaySeconds = 2;  // how long a new event waits for others to share its batch
    int MaxStoredEvents = 10000; // unsent events kept on the device; later ones are dropped

    template <typename V> void Reflect(V& v) {
        v("ProjectId", ProjectId);
        v("SecretKey", SecretKey);
        v("BatchSize", BatchSize);
        v("SendDelaySeconds", SendDelaySeconds);
        v("MaxStoredEvents", MaxStoredEvents);
    }

    bool CanSign() const { return ProjectId > 0 && !SecretKey.empty(); }

    static constexpr std::string_view ResourcePath = "Halcyra/Analytics/AnalyticsSettings";
    // The shipped asset; fails Missing or Unreadable, with the reason.
    static engine::Result<AnalyticsSettings, engine::ReadFailure> Load();
};

} // namespace platform
