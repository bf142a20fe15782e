/*
 * Resolves a module's file name to a path beside the executable, opens it once and looks up
 * symbols in it. The outcome of the first open, handle or error text, is kept per name under one
 * mutex, so a failed open is not tried again.
 */
#include "engine/core/SharedModule.h"

#include <dlfcn.h>
#include <limits.h>
#include <mutex>
#include <unistd.h>
#include <unordered_map>

namespace engine {

std::string ModuleFolder() {
    static const std::string folder = [] {
        char path[PATH_MAX];
        // readlink writes no terminating zero, so the string is built from the returned length.
        const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
        if (n <= 0) return std::string(".");
        std::string exe(path, static_cast<std::size_t>(n));
        const auto slash = exe.rfind('/');
        // /opt/game/run gives /opt/game; /run gives /, because cutting at slash 0 would leave an
        // empty string.
        return slash == std::string::npos ? std::string(".") : exe.substr(0, slash == 0 ? 1 : slash);
    }();
    return folder;
}

Result<void*> ModuleEntry(const std::string& file, const char* symbol) {
    struct Opened {
        void* Handle = nullptr;
        std::string Error;
    };
    static std::mutex lock;
    static std::unordered_map<std::string, Opened> modules;
    std::lock_guard guard(lock);
    auto [it, fresh] = modules.try_emplace(file);
    Opened& m = it->second;
    const std::string path = file.find('/') == std::string::npos ? ModuleFolder() + "/" + file : file;
    if (fresh) {
        // Never a bare name: the loader would search the system's folders for it.
        if (::access(path.c_str(), F_OK) != 0) {
            m.Error = "the module " + path + " is missing";
        } else if (!(m.Handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))) {
            const char* why = ::dlerror();
            m.Error = "the module " + path + " does not load: " + (why ? why : "unknown reason");
        }
    }
    if (!m.Handle) return Fail(m.Error);
    ::dlerror();
    void* entry = ::dlsym(m.Handle, symbol);
    if (!entry) return Fail("the module " + path + " has no entry point " + symbol);
    return entry;
}

} // namespace engine
