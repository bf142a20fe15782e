#pragma once
// A level's progression as analytics events; the level number travels as text.
#include <string>

namespace Halcyra::Coinvale {

class ILevelEvents {
public:
    virtual ~ILevelEvents() = default;
    virtual void LevelStartEvent(const std::string& LevelIndex) = 0;
    virtual void LevelWinEvent(const std::string& LevelIndex) = 0;
    virtual void LevelFailedEvent(const std::string& LevelIndex) = 0;
};

} // namespace Halcyra::Coinvale
