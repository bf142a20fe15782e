#pragma once
// Base of everything in the object world (game objects and components) and the weak
// handles that observe them. A handle is an index plus a generation: Get() returns
// null once the target is destroyed, and destroying never chases its observers.
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

namespace engine {

using ObjectId = std::uint64_t; // 0 is "no object"

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Objects and components come and go by the thousand with every scene: their memory is
    // kept for the next ones of the same size instead of going back to the heap each time.
    static void* operator new(std::size_t size);
    static void operator delete(void* memory, std::size_t size) noexcept;
    static void* operator new(std::size_t size, std::align_val_t alignment) {
        return ::operator new(size, alignment);
    }
    static void operator delete(void* memory, std::size_t size, std::align_val_t alignment) noexcept {
        ::operator delete(memory, size, alignment);
    }

    ObjectId Id() const { return MyId; }
    // True once Destroy was called, also while the object still waits for the end of the frame.
    bool IsDestroyed() const { return DestroyRequested; }

    std::string Name;

protected:
    friend class World;
    friend class GameObject;
    bool DestroyRequested = false;

private:
    ObjectId MyId;
};

// The identity table behind handles, one per run (the context's). Slots are reused with a
// bumped generation; each table starts its generations apart from the tables made before
// it, so a handle kept from an earlier run reads as empty instead of finding a stranger.
class ObjectRegistry {
public:
    // The table made last is the one handles read until it ends (the context's, made and
    // ended with it, nested as contexts are).
    ObjectRegistry();
    ~ObjectRegistry();
    ObjectRegistry(const ObjectRegistry&) = delete;
    ObjectRegistry& operator=(const ObjectRegistry&) = delete;
    static ObjectId Add(Object* object);
    static void Remove(ObjectId id);
    // Every handle read comes here, so it stays inline: outside every run nothing is live
    // (a handle kept by a process-wide singleton).
    static Object* Find(ObjectId id) {
        const ObjectRegistry* t = CurrentTable;
        const auto index = static_cast<std::uint32_t>(id & 0xffffffffu);
        if (index == 0 || !t || index >= t->Slots.size()) return nullptr;
        const Slot& slot = t->Slots[index];
        return slot.Generation == static_cast<std::uint32_t>(id >> 32) ? slot.Target : nullptr;
    }
    static std::size_t LiveCount();

private:
    struct Slot {
        Object* Target = nullptr;
        std::uint32_t Generation = 1;
    };
    static ObjectRegistry& Current();
    static inline ObjectRegistry* CurrentTable = nullptr;
    ObjectRegistry* PreviousTable;
    std::uint32_t FirstGeneration = 1;
    std::vector<Slot> Slots{Slot{}}; // index 0 is never used: id 0 means empty
    std::vector<std::uint32_t> Free;
    std::size_t Live = 0;
};

template <typename T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(const T* target) : TargetId(target ? target->Id() : 0) {}
    // The target, or null once it is destroyed (transient: do not store the pointer).
    T* Get() const { return static_cast<T*>(ObjectRegistry::Find(TargetId)); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsLive() const { return Get() != nullptr; }
    void Reset() { TargetId = 0; }
    ObjectId Id() const { return TargetId; }
    bool operator==(const Handle& other) const { return TargetId == other.TargetId; }

private:
    ObjectId TargetId = 0;
};

} // namespace engine
