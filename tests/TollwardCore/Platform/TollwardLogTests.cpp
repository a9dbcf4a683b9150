/*
 * Checks that the named log categories forward each message to the sink a ScopedLogCapture
 * installs, keeping level, category name and text in the order they were logged.
 */
#include "TollwardCore/Platform/TollwardLog.hpp"

#include <gtest/gtest.h>

#include "tests/support/CapturingLogSink.hpp"

namespace tollward {
namespace {

TEST(TollwardLogTests, CategoriesReachTheInstalledSink) {
    const testing::ScopedLogCapture capture;
    TollwardLog::shell.error("spawn failed: /nope");
    TollwardLog::sampling.info("tick");
    const std::vector<testing::LogLine> expected{
        {LogLevel::error, "shell", "spawn failed: /nope"},
        {LogLevel::info, "sampling", "tick"},
    };
    EXPECT_EQ(capture.sink().lines(), expected);
}

}  // namespace
}  // namespace tollward
