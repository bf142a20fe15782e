#pragma once
// Unlock state of one character, in character order inside the save record.
namespace Halcyra::Loomcraft {

struct PlayerData {
    bool isUnlocked = false;

    PlayerData() = default; // for reading the save file
    explicit PlayerData(bool unlocked) : isUnlocked(unlocked) {}
    bool operator==(const PlayerData&) const = default;

    template <class V> void Reflect(V& v) { v("isUnlocked", isUnlocked); }
};

} // namespace Halcyra::Loomcraft
