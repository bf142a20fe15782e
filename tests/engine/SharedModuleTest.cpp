// Opening the engine's own back-end modules: found beside the program, and a clear reason
// when one is missing, is not a module or lacks its entry point.
#include "support/GameProcess.h"

#include "engine/core/SharedModule.h"
#include "engine/net/WebTransport.h"
#include "engine/video/VideoDecoder.h"

#include <gtest/gtest.h>

using testsupport::TempDir;

TEST(SharedModule, OpensTheModulesBesideTheProgramAndSaysWhyNot) {
    TempDir dir;
    const std::string notAModule = dir.Write("slapduel-broken.so", "not a shared object");
    struct Case {
        std::string File;
        const char* Symbol;
        const char* Why; // "" when the entry is found
    } cases[] = {
        {"slapduel-net.so", "SlapDuelNewWebTransport", ""},
        {"slapduel-video.so", "SlapDuelNewVideoDecoder", ""},
        {"slapduel-net.so", "SlapDuelNoSuchEntry", "has no entry point SlapDuelNoSuchEntry"},
        {"slapduel-nothing.so", "SlapDuelNewWebTransport", "slapduel-nothing.so is missing"},
        {dir.File("slapduel-nothing.so"), "SlapDuelNewWebTransport", "is missing"},
        {notAModule, "SlapDuelNewWebTransport", "does not load"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File + " " + c.Symbol);
        const auto entry = engine::ModuleEntry(c.File, c.Symbol);
        if (*c.Why == '\0') {
            EXPECT_TRUE(entry && *entry) << entry.Error();
        } else {
            EXPECT_FALSE(entry);
            EXPECT_NE(entry.Error().find(c.Why), std::string::npos) << entry.Error();
        }
    }
    // The same missing module asked again gives the same answer without trying again.
    const auto again = engine::ModuleEntry("slapduel-nothing.so", "SlapDuelNewWebTransport");
    EXPECT_NE(again.Error().find(engine::ModuleFolder() + "/slapduel-nothing.so is missing"), std::string::npos)
        << again.Error();

    const auto transport = engine::WebTransport::Create();
    EXPECT_TRUE(transport && *transport) << transport.Error();
    const auto decoder = engine::VideoDecoder::Create();
    EXPECT_TRUE(decoder && *decoder) << decoder.Error();
}
