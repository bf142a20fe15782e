#include "engine/render/PixelMemory.h"
#include "game/app/GameApp.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // Decoded images and their resized copies come and go by the megabyte as stages and
    // fighters change. glibc raises its mmap threshold after the first such block is freed,
    // so later ones would come from the heap and stay resident after they are let go; a fixed
    // threshold keeps them mapped on their own and handed back to the system when freed.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
#endif
    engine::MapLargeSdlBlocks(); // images' pixels leave no holes in the heap when let go
    return slapduel::RunGame(argc, argv);
}
