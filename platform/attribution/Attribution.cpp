/*
 * Gives the report words for attribution events, checks the shape of API keys and looks up the
 * run's SDK in the engine context.
 */
#include "platform/attribution/Attribution.h"

#include "engine/core/Context.h"

#include <algorithm>

namespace platform {

std::string_view ToString(AttributionEvent event) {
    switch (event) {
    case AttributionEvent::Install: return "install";
    case AttributionEvent::Open: return "open";
    case AttributionEvent::Resume: return "resume";
    }
    // Reached only by a value outside the enumerators.
    return "open";
}

bool Attribution::IsValidApiKey(std::string_view key) {
    return key.size() == 32 &&
           std::all_of(key.begin(), key.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

Attribution& Attribution::Current() { return engine::Context::Current().Get<Attribution>(); }

} // namespace platform
