/*
 * Checks that the process name is the last component of the executable's link target, with a
 * trailing deleted marker removed, and that the running test binary reports its own name.
 */
#include "TollwardCore/Platform/OperatingSystem.hpp"

#include <gtest/gtest.h>

namespace tollward {
namespace {

TEST(OperatingSystemTests, ProcessNameIsTheExecutablesBaseName) {
    struct Case {
        const char* linkTarget;
        const char* name;
    };
    // Only a trailing marker is removed: one inside a directory goes with the dropped path, and
    // spaces in the name are kept.
    const Case cases[] = {
        {"/usr/bin/Tollward", "Tollward"},
        // The binary was replaced while running, as a package upgrade does.
        {"/usr/bin/Tollward (deleted)", "Tollward"},
        {"/opt/Tollward copy/Tollward copy", "Tollward copy"},
        {"/opt/Tollward (deleted)/Tollward", "Tollward"},
        {"Tollward", "Tollward"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OperatingSystem::executableName(c.linkTarget), c.name) << c.linkTarget;
    }
    EXPECT_EQ(OperatingSystem::processName(), "TollwardCoreTests");
}

}  // namespace
}  // namespace tollward
