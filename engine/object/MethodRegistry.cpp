/*
 * Maps a type name and then a method name to a callable, where registering the same pair again
 * replaces the earlier one.
 */
#include "engine/object/MethodRegistry.h"

#include <map>

namespace engine {
namespace {
// Built on first use, so static initialisers in other files can register in whatever order they
// run.
std::map<std::string, std::map<std::string, MethodRegistry::Method, std::less<>>, std::less<>>& Table() {
    static std::map<std::string, std::map<std::string, MethodRegistry::Method, std::less<>>, std::less<>> t;
    return t;
}
} // namespace

void MethodRegistry::Register(std::string_view typeName, std::string_view method, Method fn) {
    Table()[std::string(typeName)][std::string(method)] = std::move(fn);
}

const MethodRegistry::Method* MethodRegistry::Find(std::string_view typeName, std::string_view method) {
    auto& t = Table();
    auto type = t.find(typeName);
    if (type == t.end()) return nullptr;
    auto m = type->second.find(method);
    return m == type->second.end() ? nullptr : &m->second;
}

} // namespace engine
