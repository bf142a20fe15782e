#pragma once
// The build's attribution settings, from the resource "Halcyra/Attribution/AttributionSettings"
// (resources/Halcyra/Attribution/AttributionSettings.json): the attribution API key, 32
// upper-case letters and digits. It is per build, so it does not live in code. (The desktop's
// reports are signed with the analytics settings' project and secret key.)
#include <string>

namespace platform {

struct AttributionSettings {
    static constexpr const char* Path = "Halcyra/Attribution/AttributionSettings";

    std::string ApiKey;

    // Reads the resource. A missing one gives an empty key; an unreadable or malformed one
    // (or a key of the wrong shape) is logged and gives an empty key.
    static AttributionSettings Load();
};

} // namespace platform
