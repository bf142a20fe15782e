#pragma once
// A loaded scene: its name and its root objects. The world keeps two, the active scene and
// the scene of objects kept across loads (DontDestroyOnLoad).
#include "engine/object/GameObject.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class Scene {
public:
    explicit Scene(std::string name, bool persistent = false) : Name(std::move(name)), Persistent(persistent) {}
    const std::string& GetName() const { return Name; }
    bool IsPersistent() const { return Persistent; }
    const std::vector<std::unique_ptr<GameObject>>& Roots() const { return RootList; }
    GameObject* FindRoot(std::string_view name) const;

private:
    friend class World;
    friend class GameObject;
    std::string Name;
    bool Persistent;
    std::vector<std::unique_ptr<GameObject>> RootList;
};

} // namespace engine
