#include "TollwardCore/Platform/LibCurl.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/CapturingLogSink.hpp"

namespace tollward {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A library that cannot be loaded says why, once, in the network log.
TEST(LibCurlTests, ALibraryThatCannotBeLoadedIsAbsentAndTheLoaderSaysWhy) {
    struct Case {
        const char* name;
        const char* reason;  // part of what the loader says
    };
    const Case cases[] = {
        {"libtollward-absent.so.4", "libtollward-absent.so.4"},
        // Loaded, but not libcurl: its first function is missing.
        {"libm.so.6", "curl_global_init"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testing::ScopedLogCapture capture;
        EXPECT_EQ(LibCurl::load(c.name), nullptr);
        EXPECT_THAT(capture.sink().lines(),
                    ElementsAre(::testing::AllOf(
                        ::testing::Field(&testing::LogLine::level, LogLevel::error),
                        ::testing::Field(&testing::LogLine::category, "network"),
                        ::testing::Field(&testing::LogLine::message, HasSubstr(c.reason)))));
    }
}

}  // namespace
}  // namespace tollward
