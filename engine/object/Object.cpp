#include "engine/object/Object.h"

#include <vector>

namespace engine {
namespace {
struct Slot {
    Object* Target = nullptr;
    std::uint32_t Generation = 1;
};
struct Table {
    std::vector<Slot> Slots{Slot{}}; // index 0 is never used: id 0 means empty
    std::vector<std::uint32_t> Free;
    std::size_t Live = 0;
};
Table& Objects() {
    static Table t;
    return t;
}
std::uint32_t IndexOf(ObjectId id) { return static_cast<std::uint32_t>(id & 0xffffffffu); }
std::uint32_t GenerationOf(ObjectId id) { return static_cast<std::uint32_t>(id >> 32); }
} // namespace

ObjectId ObjectRegistry::Add(Object* object) {
    auto& t = Objects();
    std::uint32_t index;
    if (!t.Free.empty()) {
        index = t.Free.back();
        t.Free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(t.Slots.size());
        t.Slots.push_back({});
    }
    t.Slots[index].Target = object;
    ++t.Live;
    return (static_cast<ObjectId>(t.Slots[index].Generation) << 32) | index;
}

void ObjectRegistry::Remove(ObjectId id) {
    auto& t = Objects();
    auto index = IndexOf(id);
    if (index == 0 || index >= t.Slots.size()) return;
    auto& slot = t.Slots[index];
    if (slot.Generation != GenerationOf(id) || !slot.Target) return;
    slot.Target = nullptr;
    ++slot.Generation;
    t.Free.push_back(index);
    --t.Live;
}

Object* ObjectRegistry::Find(ObjectId id) {
    auto& t = Objects();
    auto index = IndexOf(id);
    if (index == 0 || index >= t.Slots.size()) return nullptr;
    const auto& slot = t.Slots[index];
    return slot.Generation == GenerationOf(id) ? slot.Target : nullptr;
}

std::size_t ObjectRegistry::LiveCount() { return Objects().Live; }

Object::Object() : MyId(ObjectRegistry::Add(this)) {}
Object::~Object() { ObjectRegistry::Remove(MyId); }

} // namespace engine
