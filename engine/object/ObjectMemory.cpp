// Memory for objects and components, kept per thread in lists by size. A scene's teardown
// hands back every block its build took, so the next build finds them all again without
// the heap sorting thousands of freed blocks first.
#include "engine/object/Object.h"

#include <array>

// Under the address checker every block goes to the heap, so a use after destruction is caught.
#if defined(__SANITIZE_ADDRESS__)
#define SLAPDUEL_OBJECT_MEMORY_DIRECT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SLAPDUEL_OBJECT_MEMORY_DIRECT 1
#endif
#endif

namespace engine {
namespace {

#ifndef SLAPDUEL_OBJECT_MEMORY_DIRECT
constexpr std::size_t Step = 16;     // sizes are kept in steps of this many bytes
constexpr std::size_t Largest = 2048; // larger blocks always go to the heap

struct FreeBlock {
    FreeBlock* Next;
};

// Only free blocks are listed, so handing them back to the heap when the thread ends is safe.
struct Lists {
    std::array<FreeBlock*, Largest / Step> Heads{};
    ~Lists();
};

thread_local Lists Kept;
// Set once the thread's lists are gone (objects of static lifetime end after them): from then
// on blocks go straight back to the heap. Trivial, so it outlives every object of the thread.
thread_local bool KeptGone = false;

Lists::~Lists() {
    KeptGone = true;
    for (FreeBlock*& head : Heads)
        while (head) {
            FreeBlock* next = head->Next;
            ::operator delete(head);
            head = next;
        }
}

std::size_t ListOf(std::size_t size) { return (size - 1) / Step; }
#endif

} // namespace

void* Object::operator new(std::size_t size) {
#ifndef SLAPDUEL_OBJECT_MEMORY_DIRECT
    if (size != 0 && size <= Largest && !KeptGone) {
        FreeBlock*& head = Kept.Heads[ListOf(size)];
        if (FreeBlock* block = head) {
            head = block->Next;
            return block;
        }
        return ::operator new((ListOf(size) + 1) * Step);
    }
#endif
    return ::operator new(size);
}

void Object::operator delete(void* memory, std::size_t size) noexcept {
    if (!memory) return;
#ifndef SLAPDUEL_OBJECT_MEMORY_DIRECT
    if (size != 0 && size <= Largest) {
        if (KeptGone) {
            ::operator delete(memory);
            return;
        }
        FreeBlock*& head = Kept.Heads[ListOf(size)];
        auto* block = static_cast<FreeBlock*>(memory);
        block->Next = head;
        head = block;
        return;
    }
#endif
    ::operator delete(memory, size);
}

} // namespace engine
