#pragma once
// Scene loads as analytics events: the scene's name, alone or with the level it opens on.
#include <string>

namespace Halcyra::Coinvale {

class ISceneEvents {
public:
    virtual ~ISceneEvents() = default;
    virtual void SceneLoadEvent(const std::string& LevelName) = 0;
    virtual void SceneLoadEvent(const std::string& LevelName, int LevelIndex) = 0;
};

} // namespace Halcyra::Coinvale
