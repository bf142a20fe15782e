/*
 * Keeps a text log of the Obtain and Connect calls while forwarding them to the wrapped SDK, so a
 * test can check what was asked and in which order.
 */
#include "platform/attribution/RecordingAttribution.h"

#include "platform/attribution/NullAttribution.h"

#include <algorithm>

namespace platform {

RecordingAttribution::RecordingAttribution(std::unique_ptr<Attribution> inner)
    : Wrapped(inner ? std::move(inner) : std::make_unique<NullAttribution>()) {}

engine::Status RecordingAttribution::Obtain(const std::string& apiKey) {
    auto result = Wrapped->Obtain(apiKey);
    Log.push_back("Obtain " + apiKey + ": " + (result ? std::string("ok") : "refused: " + result.Error()));
    return result;
}

void RecordingAttribution::Connect() {
    Log.push_back("Connect");
    Wrapped->Connect();
}

int RecordingAttribution::Connects() const {
    // Compares whole entries, so "Obtain ..." lines are not counted.
    return static_cast<int>(std::count(Log.begin(), Log.end(), "Connect"));
}

} // namespace platform
