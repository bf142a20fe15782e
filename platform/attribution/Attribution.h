#pragma once
// The install-attribution SDK: it tells the attribution service that the game was installed,
// opened or brought back to the foreground, so installs can be traced to the campaign that
// brought them. The game obtains the SDK's instance for the build's API key and connects it at
// each start and each resume.
//
// The running SDK is reached through Attribution::Current(). It is plugged into the run by
// AttributionFrame (AttributionFrame.h), which owns it; a run without one stops with the
// service's name, so game code never checks for a missing SDK. Desktop runs plug in
// DesktopAttribution (the studio server's "/attribution/connect"), tests the null or
// recording twin.
#include "engine/core/Result.h"
#include "engine/object/Component.h"

#include <string>
#include <string_view>

namespace platform {

// What a connect reports: the first start on this device, a later start, a return to the
// foreground.
enum class AttributionEvent { Install, Open, Resume };
std::string_view ToString(AttributionEvent event); // "install", "open", "resume"

class Attribution {
public:
    virtual ~Attribution() = default;

    // Obtains the SDK's instance for the API key: 32 upper-case letters and digits. A key of
    // another shape is refused (Error says why), and connects send nothing until a good key is given.
    virtual engine::Status Obtain(const std::string& apiKey) = 0;
    virtual bool IsObtained() const = 0;
    // Reports a start (the first connect of a launch: an install until the service has
    // recorded one for this device, an open after that) or a resume (every later connect).
    // Never waits on the network; a report that cannot be sent is logged and dropped.
    virtual void Connect() = 0;

    // Once a frame: hears back from reports on their way. Default: nothing.
    virtual void Update() {}
    // Whether Update does nothing in the coming frames (see engine::Engine::SkipIdleFrames).
    // Default: it may act in any frame.
    virtual bool IdleUntil(engine::IdleHorizon& /*horizon*/) const { return false; }

    // True for 32 characters, each an upper-case letter or a digit.
    static bool IsValidApiKey(std::string_view key);

    // The SDK plugged into this run; stops the program when there is none.
    static Attribution& Current();
};

} // namespace platform
