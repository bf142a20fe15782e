// SDL's large blocks (image pixels) are mapped on their own: freeing them hands the memory
// back at once, even with small blocks still alive on either side of them.
#include "engine/render/PixelMemory.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

long ResidentKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

class PixelMemory : public testing::Test {
protected:
    void SetUp() override {
        // Installed once per process, before SDL starts; a run whose SDL already started
        // cannot say anything about it.
        static const bool installed = engine::MapLargeSdlBlocks();
        if (!installed) GTEST_SKIP() << "SDL started before the allocator could be installed";
    }
};

TEST_F(PixelMemory, FreedImagesBetweenLiveSmallBlocksLeaveNothingResident) {
    if (ResidentKb() < 0) GTEST_SKIP() << "no /proc/self/status";
    // Images of about 300 KB with a small block kept alive after each, as a scene's images
    // and its objects interleave.
    std::vector<SDL_Surface*> images;
    std::vector<void*> small;
    for (int i = 0; i < 64; ++i) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 300, 256, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(s, nullptr);
        std::memset(s->pixels, 0x5a, std::size_t(s->pitch) * std::size_t(s->h)); // resident now
        images.push_back(s);
        small.push_back(SDL_malloc(96));
    }
    const long before = ResidentKb();
    for (auto* s : images) SDL_FreeSurface(s);
    const long after = ResidentKb();
    for (void* p : small) SDL_free(p);
    // 64 x 300 KB went: nearly all of it must be back with the system.
    EXPECT_GT(before - after, 64 * 300 * 9 / 10) << before << " kB before, " << after << " kB after";
}

TEST_F(PixelMemory, BlocksKeepTheirContentsAcrossTheThresholdBothWays) {
    auto* p = static_cast<std::uint8_t*>(SDL_malloc(1000));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 1000; ++i) p[i] = std::uint8_t(i * 7);
    p = static_cast<std::uint8_t*>(SDL_realloc(p, engine::MappedBlockBytes * 3)); // onto a mapping
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(p[i], std::uint8_t(i * 7)) << i;
    p[engine::MappedBlockBytes * 3 - 1] = 9;
    p = static_cast<std::uint8_t*>(SDL_realloc(p, 500)); // back onto the heap
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 500; ++i) ASSERT_EQ(p[i], std::uint8_t(i * 7)) << i;
    SDL_free(p);
    SDL_free(nullptr);

    for (std::size_t n : {std::size_t(24), engine::MappedBlockBytes + 5}) {
        auto* z = static_cast<std::uint8_t*>(SDL_calloc(n, 1));
        ASSERT_NE(z, nullptr);
        for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(z[i], 0) << n << " bytes, at " << i;
        SDL_free(z);
    }
    EXPECT_EQ(SDL_calloc(SIZE_MAX / 2, 4), nullptr); // a size that overflows
}

TEST_F(PixelMemory, InstallingAfterSdlStartedChangesNothing) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    EXPECT_FALSE(engine::MapLargeSdlBlocks());
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

} // namespace
