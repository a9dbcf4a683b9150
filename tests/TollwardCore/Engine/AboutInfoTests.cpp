/*
 * Checks the About screen's pure helpers: how a short version and a build number combine into one
 * label, the multi-line diagnostics text, and that the build's website, contact address and
 * version string are well formed.
 */
#include "TollwardCore/Engine/AboutInfo.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "TollwardCore/Foundation/BuildVersion.hpp"
#include "TollwardCore/Platform/WebAddress.hpp"

namespace tollward {
namespace {

TEST(AboutInfoTests, VersionLabel) {
    struct Case {
        std::optional<std::string_view> shortVersion;
        std::optional<std::string_view> build;
        const char* label;
    };
    // A build shows in brackets only when it is present and non-empty. A missing or empty short
    // version gives "dev" whatever the build, so "" with "212" gives "dev".
    const Case cases[] = {
        {"1.4", "212", "1.4 (212)"},  {"1.4", std::nullopt, "1.4"},
        {"1.4", "", "1.4"},           {"", "212", "dev"},
        {std::nullopt, "212", "dev"}, {std::nullopt, std::nullopt, "dev"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AboutInfo::displayVersion(c.shortVersion, c.build), c.label);
    }
}

TEST(AboutInfoTests, DiagnosticsNameTheRunningSystem) {
    // Both boolean arguments differ between the two calls, and both the Tollward line and the
    // Network line change with them. The edition's display name leads the first line.
    EXPECT_EQ(AboutInfo::diagnostics(AppEdition::pro, "1.4 (212)", "6.1.0", true, false),
              "Tollward Pro 1.4 (212)\nLinux 6.1.0\nTollward: off\nNetwork: metered");
    EXPECT_EQ(AboutInfo::diagnostics(AppEdition::appStore, "dev", "6.1.0", false, true),
              "Tollward dev\nLinux 6.1.0\nTollward: on\nNetwork: not metered");
}

TEST(AboutInfoTests, BuildDataIsUsable) {
    EXPECT_TRUE(WebAddress::isSecure(AboutInfo::website()));
    EXPECT_NE(AboutInfo::contactEmail().find('@'), std::string_view::npos);
    // The generated version is the project's "major.minor.patch".
    EXPECT_EQ(std::count(BuildVersion::shortVersion.begin(), BuildVersion::shortVersion.end(), '.'),
              2);
}

}  // namespace
}  // namespace tollward
