/*
 * Gives each object an id on construction and retires it on destruction, which is what lets
 * handles notice a dead target. An id holds the slot index in its low 32 bits and the slot's
 * generation in the high 32.
 */
#include "engine/object/Object.h"

#include "engine/core/Context.h"

namespace engine {
namespace {
std::uint32_t TablesMade = 0;
std::uint32_t IndexOf(ObjectId id) { return static_cast<std::uint32_t>(id & 0xffffffffu); }
std::uint32_t GenerationOf(ObjectId id) { return static_cast<std::uint32_t>(id >> 32); }
} // namespace

// The first table starts its generations at 65537 and the second at 131073, which keeps their ids
// apart.
ObjectRegistry::ObjectRegistry() : PreviousTable(CurrentTable), FirstGeneration((++TablesMade << 16) | 1u) {
    CurrentTable = this;
}

ObjectRegistry::~ObjectRegistry() { CurrentTable = PreviousTable; }

// Outside a run there is no table to add to: that stops the program, naming the context.
ObjectRegistry& ObjectRegistry::Current() { return CurrentTable ? *CurrentTable : Context::Current().Registry; }

ObjectId ObjectRegistry::Add(Object* object) {
    auto& t = Current();
    std::uint32_t index;
    if (!t.Free.empty()) {
        index = t.Free.back();
        t.Free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(t.Slots.size());
        t.Slots.push_back({nullptr, t.FirstGeneration});
    }
    t.Slots[index].Target = object;
    ++t.Live;
    // A reused slot carries the generation already raised by Remove, so this id differs from the
    // previous occupant's.
    return (static_cast<ObjectId>(t.Slots[index].Generation) << 32) | index;
}

void ObjectRegistry::Remove(ObjectId id) {
    auto& t = Current();
    auto index = IndexOf(id);
    if (index == 0 || index >= t.Slots.size()) return;
    auto& slot = t.Slots[index];
    // A stale id must not free a slot that now belongs to another object.
    if (slot.Generation != GenerationOf(id) || !slot.Target) return;
    slot.Target = nullptr;
    ++slot.Generation;
    t.Free.push_back(index);
    --t.Live;
}

std::size_t ObjectRegistry::LiveCount() { return Current().Live; }

Object::Object() : MyId(ObjectRegistry::Add(this)) {}
Object::~Object() { ObjectRegistry::Remove(MyId); }

} // namespace engine
