/*
 * Tracks the current context in one pointer used like a stack: a Registration saves the pointer it
 * replaces and its destructor puts it back, so nested contexts must end newest first.
 */
#include "engine/core/Context.h"

#include "engine/core/Log.h"

#include <cstdlib>
#include <string>

namespace engine {
namespace {
Context* CurrentContext = nullptr;
}

Context::Registration::Registration(Context* self) : Previous(CurrentContext) { CurrentContext = self; }
Context::Registration::~Registration() { CurrentContext = Previous; }

Context::Context() : Current_(this) {}

Context::~Context() {
    // Tear the world down while every service still exists.
    Objects.Clear();
}

Context& Context::Current() {
    if (!CurrentContext) Missing("context (no engine is running)");
    return *CurrentContext;
}

bool Context::Exists() { return CurrentContext != nullptr; }

void Context::Missing(std::string_view what) {
    // The log keeps its own state, so this works without a context.
    Log::Error("the engine has no " + std::string(what) + ": a programming error, stopping");
    std::abort();
}

} // namespace engine
