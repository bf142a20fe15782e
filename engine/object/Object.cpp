#include "engine/object/Object.h"

#include "engine/core/Context.h"

namespace engine {
namespace {
ObjectRegistry& Objects() { return Context::Current().Registry; }
std::uint32_t TablesMade = 0;
std::uint32_t IndexOf(ObjectId id) { return static_cast<std::uint32_t>(id & 0xffffffffu); }
std::uint32_t GenerationOf(ObjectId id) { return static_cast<std::uint32_t>(id >> 32); }
} // namespace

ObjectRegistry::ObjectRegistry() : FirstGeneration((++TablesMade << 16) | 1u) {}

ObjectId ObjectRegistry::Add(Object* object) {
    auto& t = Objects();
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
    // Outside every run nothing is live (a handle kept by a process-wide singleton).
    if (id == 0 || !Context::Exists()) return nullptr;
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
