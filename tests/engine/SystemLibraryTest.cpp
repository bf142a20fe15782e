// A system library opened on its first call: a call it has is found, and one that cannot be
// made leaves SDL's error saying why (a missing library, a call it does not have).
#include "engine/core/SystemLibrary.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SystemLibrary, FindsItsCallsOrSaysWhyNot) {
    engine::SystemLibrary images("libSDL2_image-2.0.so.0", "SDL_image");
    EXPECT_NE(images.Find("IMG_Load"), nullptr);
    EXPECT_EQ(images.Find("IMG_NoSuchCall"), nullptr);
    images.Explain("IMG_NoSuchCall");
    EXPECT_EQ(std::string(SDL_GetError()), "SDL_image has no IMG_NoSuchCall");

    engine::SystemLibrary missing("libslapduel-not-installed.so.0", "The missing library");
    for (int ask = 0; ask < 2; ++ask) { // tried once; the reason stays for later asks
        EXPECT_EQ(missing.Find("Anything"), nullptr);
        missing.Explain("Anything");
        const std::string why = SDL_GetError();
        EXPECT_EQ(why.rfind("The missing library cannot be loaded: ", 0), 0u) << why;
        EXPECT_NE(why.find("libslapduel-not-installed.so.0"), std::string::npos) << why;
    }
}

} // namespace
