#pragma once
// Call-by-name: one table shared by delayed calls, input-script `send` and animation events.
// A component type registers its callable methods once, beside their definitions:
//   static const bool registered = engine::RegisterMethods<PlayerControllers>({
//       {"Punch", &PlayerControllers::Punch}, {"ApplyPunch", &PlayerControllers::ApplyPunch}});
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

class Component;

class MethodRegistry {
public:
    using Method = std::function<void(Component&)>;
    static void Register(std::string_view typeName, std::string_view method, Method fn);
    // Null when the type has no method of that name.
    static const Method* Find(std::string_view typeName, std::string_view method);
};

template <typename T>
bool RegisterMethods(std::initializer_list<std::pair<std::string_view, void (T::*)()>> methods) {
    for (auto& [name, fn] : methods) {
        auto member = fn;
        MethodRegistry::Register(T::StaticTypeName, name, [member](Component& c) { (static_cast<T&>(c).*member)(); });
    }
    return true;
}

} // namespace engine
