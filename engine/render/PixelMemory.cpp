#include "engine/render/PixelMemory.h"

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

namespace engine {
namespace {

// Every block carries a header just below the pointer handed out: which kind it is and its size.
struct Head {
    std::uint64_t Mark;
    std::size_t Size; // mapped: the whole mapping; heap: the bytes asked for
};
constexpr std::uint64_t MappedMark = 0x5d1a9b3c7e40f261ull, HeapMark = 0x2c8e61f05ab3d497ull;
constexpr std::size_t HeapHeader = 16;   // keeps malloc's 16-byte alignment
constexpr std::size_t MappedHeader = 64; // keeps the 64-byte alignment SIMD rows like
static_assert(sizeof(Head) <= HeapHeader);

Head* HeadOf(void* p) { return reinterpret_cast<Head*>(static_cast<char*>(p) - sizeof(Head)); }

void* Allocate(std::size_t n) {
    if (n >= MappedBlockBytes) {
        if (n > SIZE_MAX - MappedHeader) return nullptr;
        const std::size_t total = n + MappedHeader;
        void* map = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED) return nullptr;
        void* p = static_cast<char*>(map) + MappedHeader;
        *HeadOf(p) = {MappedMark, total};
        return p;
    }
    void* block = std::malloc(n + HeapHeader);
    if (!block) return nullptr;
    void* p = static_cast<char*>(block) + HeapHeader;
    *HeadOf(p) = {HeapMark, n};
    return p;
}

void Free(void* p) {
    if (!p) return;
    Head* head = HeadOf(p);
    if (head->Mark == MappedMark) {
        head->Mark = 0;
        munmap(static_cast<char*>(p) - MappedHeader, head->Size);
    } else if (head->Mark == HeapMark) {
        head->Mark = 0;
        std::free(static_cast<char*>(p) - HeapHeader);
    } else {
        std::free(p); // a block from before the allocator was installed
    }
}

void* Calloc(std::size_t count, std::size_t size) {
    if (size && count > SIZE_MAX / size) return nullptr;
    const std::size_t n = count * size;
    void* p = Allocate(n);
    if (p && n < MappedBlockBytes) std::memset(p, 0, n); // fresh mappings are zero already
    return p;
}

void* Reallocate(void* p, std::size_t n) {
    if (!p) return Allocate(n);
    Head* head = HeadOf(p);
    if (head->Mark != MappedMark && head->Mark != HeapMark) return std::realloc(p, n); // from before
    if (head->Mark == HeapMark && n < MappedBlockBytes) {
        void* block = std::realloc(static_cast<char*>(p) - HeapHeader, n + HeapHeader);
        if (!block) return nullptr;
        void* q = static_cast<char*>(block) + HeapHeader;
        HeadOf(q)->Size = n;
        return q;
    }
    const std::size_t old = head->Mark == MappedMark ? head->Size - MappedHeader : head->Size;
    void* q = Allocate(n);
    if (!q) return nullptr;
    std::memcpy(q, p, old < n ? old : n);
    Free(p);
    return q;
}

} // namespace

bool MapLargeSdlBlocks() {
    if (SDL_WasInit(0) != 0) return false;
    return SDL_SetMemoryFunctions(Allocate, Calloc, Reallocate, Free) == 0;
}

} // namespace engine
