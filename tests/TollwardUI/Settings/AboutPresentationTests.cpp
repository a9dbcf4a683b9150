/*
 * Checks the pure text helpers of the About page: the version label, the feedback mail address,
 * and the copy button's texts and note.
 */
#include "TollwardUI/Settings/AboutPresentation.hpp"

#include <gtest/gtest.h>

namespace tollward {
namespace {

TEST(AboutPresentationTests, VersionLabel) {
    EXPECT_EQ(AboutPresentation::versionLabel(std::nullopt, "1.4", "212"), "1.4 (212)");
    // An empty build drops the parentheses, and an empty version gives `dev` even when a build is
    // present.
    EXPECT_EQ(AboutPresentation::versionLabel(std::nullopt, "1.4", ""), "1.4");
    EXPECT_EQ(AboutPresentation::versionLabel(std::nullopt, "", "212"), "dev");
    // An override is shown exactly as set.
    EXPECT_EQ(AboutPresentation::versionLabel(" 2.0 beta ", "1.4", "212"), " 2.0 beta ");
}

// The subject is percent-encoded. Spaces become `%20`, and `&`, `=`, `@` and `#` become `%26`,
// `%3D`, `%40` and `%23`, while parentheses are left as they are.
TEST(AboutPresentationTests, FeedbackAddressEncodesTheSubject) {
    EXPECT_EQ(AboutPresentation::feedbackAddress("support@tollward.example", "1.4 (212)"),
              "mailto:support@tollward.example?subject=Tollward%20feedback%20(1.4%20(212))");
    EXPECT_EQ(AboutPresentation::feedbackAddress("support@tollward.example", "dev"),
              "mailto:support@tollward.example?subject=Tollward%20feedback%20(dev)");
    // Nothing in the version can end the subject or add a field.
    EXPECT_EQ(AboutPresentation::feedbackAddress("a@b.example", "1&cc=x@y#z"),
              "mailto:a@b.example?subject=Tollward%20feedback%20(1%26cc%3Dx%40y%23z)");
}

TEST(AboutPresentationTests, TextsOfTheCopyButtonAndItsNote) {
    EXPECT_EQ(AboutPresentation::copyButtonTitle(false), "Copy diagnostics");
    EXPECT_EQ(AboutPresentation::copyButtonTitle(true), "Copied \u2713");
    EXPECT_EQ(AboutPresentation::diagnosticsNote(),
              "Paste it into your email \u2014 it only contains the app version, Linux version "
              "and whether the tollward is on. No app names, no traffic data.");
}

}  // namespace
}  // namespace tollward
