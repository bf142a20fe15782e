/*
 * Gives share results their text names and looks up the native services of the current context, so
 * callers need no reference.
 */
#include "platform/native/NativeServices.h"

#include "engine/core/Context.h"

namespace platform {

std::string_view ToString(ShareResult result) {
    switch (result) {
    case ShareResult::Closed: return "Closed";
    case ShareResult::Completed: return "Completed";
    case ShareResult::Failed: return "Failed";
    }
    return "";
}

NativeServices& NativeServices::Current() { return engine::Context::Current().Get<NativeServices>(); }

} // namespace platform
