// Every test program runs inside one bare engine context, as the game runs inside its
// engine's: what a test uses without an engine of its own (the application's paths, the
// random source, time, preferences, the mixer) lives there, and an engine a test makes puts
// its own context on top for as long as it lives.
#include "engine/core/Context.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class TestContext : public ::testing::Environment {
public:
    void SetUp() override { Services = std::make_unique<engine::Context>(); }
    void TearDown() override { Services.reset(); }

private:
    std::unique_ptr<engine::Context> Services;
};

[[maybe_unused]] auto* const Installed = ::testing::AddGlobalTestEnvironment(new TestContext);

} // namespace
