/*
 * Checks two helpers of AppPolicyPresentation. configured returns the app names of a policy table
 * sorted by code point. candidates filters the apps seen by a case-insensitive substring match on
 * the typed text and keeps the order they came in.
 */
#include "TollwardUI/AppDetail/AppPolicyPresentation.hpp"

#include <gtest/gtest.h>

namespace tollward {
namespace {

// Reduces the filtered apps to their names, so that a whole result can be compared with one
// EXPECT_EQ.
std::vector<std::string> names(const std::vector<AppUsage>& apps) {
    std::vector<std::string> result;
    for (const AppUsage& app : apps) {
        result.push_back(app.app);
    }
    return result;
}

TEST(AppPolicyPresentationTests, ConfiguredAppsInterleaveInCodePointOrder) {
    const AppPolicyTable table({{"node", AppPolicy::never},
                                {"Docker", AppPolicy::always},
                                {"brew", AppPolicy::always},
                                {"Ärger", AppPolicy::never},
                                {"Zoom", AppPolicy::never}});
    // Code-point order puts uppercase ASCII first ('D' is U+0044, 'Z' is U+005A), then lowercase
    // ('b' is U+0062, 'n' is U+006E), then 'Ä' (U+00C4). The result is not an alphabetical,
    // case-folded order.
    EXPECT_EQ(AppPolicyPresentation::configured(table),
              (std::vector<std::string>{"Docker", "Zoom", "brew", "node", "Ärger"}));
    // An empty table gives an empty list rather than failing.
    EXPECT_TRUE(AppPolicyPresentation::configured(AppPolicyTable()).empty());
}

TEST(AppPolicyPresentationTests, TheFilterKeepsOrderAndIgnoresCase) {
    const std::vector<AppUsage> seen{{"Docker Desktop", 900, {}}, {"dart", 800, {}},
                                     {"Docker", 700, {}},         {"ÉCOLE sync", 600, {}},
                                     {"my docker", 500, {}},      {"git", 400, {}}};
    const struct {
        const char* query;
        std::vector<std::string> kept;
    } table[] = {
        {"", {"Docker Desktop", "dart", "Docker", "ÉCOLE sync", "my docker", "git"}},
        {"DOCK", {"Docker Desktop", "Docker", "my docker"}},
        {"école", {"ÉCOLE sync"}},
        // Typed text is taken as it is: a blank only matches names with one.
        {" ", {"Docker Desktop", "ÉCOLE sync", "my docker"}},
        {"docker ", {"Docker Desktop"}},
        {"xcode", {}},
    };
    // The empty query keeps every app. "école" matching "ÉCOLE sync" shows that the case folding
    // reaches accented letters and not only ASCII.
    for (const auto& row : table) {
        // The query is printed in quotes so that a failing blank or trailing-space row can be seen
        // in the output.
        EXPECT_EQ(names(AppPolicyPresentation::candidates(seen, row.query)), row.kept)
            << '"' << row.query << '"';
    }
}

}  // namespace
}  // namespace tollward
