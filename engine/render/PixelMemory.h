#pragma once
// Where SDL keeps its pixels. Decoded images, their resized copies and text come and go by
// the megabyte as stages, fighters and menus change. Taken from the C heap, each leaves a hole
// between the small blocks around it once it is freed, and the heap stays resident at its
// highest: the game's memory would grow with every stage change, not stay at its image budget.
// Here every large block SDL asks for is mapped on its own and handed back to the system the
// moment it is freed.
#include <cstddef>

namespace engine {

// Installs the mapping allocator as SDL's. Call it first thing in main, before any SDL call:
// it returns false (and changes nothing) once SDL has started.
bool MapLargeSdlBlocks();

// Blocks of at least this many bytes are mapped on their own.
inline constexpr std::size_t MappedBlockBytes = 256 * 1024;

} // namespace engine
