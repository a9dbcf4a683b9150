/*
 * Checks the pure mapping functions of AppDetailPresentation against tables or short sequences of
 * inputs. The functions cover category labels, the subtitle, the provenance line, advice colours,
 * which identity state the section takes, when a lookup asks first, and which pause buttons
 * appear. Each test builds plain values and needs no engine or widgets, so these are the rules the
 * detail view relies on, stated without drawing anything.
 */
#include "TollwardUI/AppDetail/AppDetailPresentation.hpp"

#include <gtest/gtest.h>

namespace tollward {
namespace {

using AppDetailPresentation::Identity;
using Category = AppExplanation::Category;
using Confidence = AppExplanation::Confidence;
using Source = AppExplanation::Source;

TEST(AppDetailPresentationTests, EveryCategoryHasItsLabel) {
    const std::pair<Category, const char*> table[] = {
        {Category::browser, "Browser"},
        {Category::messaging, "Messaging"},
        {Category::media, "Media"},
        {Category::cloudSync, "Cloud sync"},
        {Category::updater, "Updater"},
        {Category::devTool, "Developer tool"},
        {Category::system, "System"},
        {Category::security, "Security"},
        {Category::vpnProxy, "VPN / proxy"},
        {Category::game, "Games"},
        {Category::productivity, "Productivity"},
        {Category::ai, "AI"},
        {Category::other, "Other"},
    };
    // The size check ties the table to allCategories, so a new category fails here until it gets a
    // row and a label.
    ASSERT_EQ(std::size(table), AppExplanation::allCategories.size());
    for (const auto& [category, label] : table) {
        EXPECT_EQ(AppDetailPresentation::categoryLabel(category), label);
    }
}

TEST(AppDetailPresentationTests, SubtitleNamesTheVendorOnlyWhenThereIsOne) {
    AppExplanation explanation;
    explanation.category = Category::cloudSync;
    // A default explanation has no vendor; an empty vendor counts as none, so no dangling
    // separator appears, and only a non-empty one adds the middle dot and the name.
    EXPECT_EQ(AppDetailPresentation::subtitle(explanation), "Cloud sync");
    explanation.vendor = "";
    EXPECT_EQ(AppDetailPresentation::subtitle(explanation), "Cloud sync");
    explanation.vendor = "Dropbox, Inc.";
    EXPECT_EQ(AppDetailPresentation::subtitle(explanation), "Cloud sync \u00B7 Dropbox, Inc.");
}

TEST(AppDetailPresentationTests, ProvenanceFollowsSourceThenConfidence) {
    const struct {
        Source source;
        Confidence confidence;
        const char* line;
    } table[] = {
        {Source::cloud, Confidence::reviewed,
         "Looked up online \u00B7 AI-written, not human-reviewed."},
        {Source::cloud, Confidence::generated,
         "Looked up online \u00B7 AI-written, not human-reviewed."},
        {Source::pack, Confidence::generated,
         "From the built-in knowledge pack \u00B7 AI-written, not yet human-reviewed."},
        {Source::pack, Confidence::reviewed, "From the built-in knowledge pack."},
    };
    for (const auto& row : table) {
        AppExplanation explanation;
        explanation.source = row.source;
        explanation.confidence = row.confidence;
        // Streaming the expected line names the failing row, since every row builds an otherwise
        // identical explanation.
        EXPECT_EQ(AppDetailPresentation::provenanceLine(explanation), row.line) << row.line;
    }
}

TEST(AppDetailPresentationTests, AdviceColours) {
    using LimitAdvice = AppExplanation::LimitAdvice;
    EXPECT_EQ(AppDetailPresentation::adviceColour(LimitAdvice::safe), Style::Colour::green);
    EXPECT_EQ(AppDetailPresentation::adviceColour(LimitAdvice::caution), Style::Colour::yellow);
    EXPECT_EQ(AppDetailPresentation::adviceColour(LimitAdvice::avoid), Style::Colour::red);
}

// The rows encode a precedence: a description first, then the lookup feature being absent, then a
// running lookup, then a pending consent question, and the lookup button only when none of these
// hold.
TEST(AppDetailPresentationTests, WhatTheIdentitySectionShows) {
    const struct {
        bool described, canRequest, running, asking;
        Identity identity;
    } table[] = {
        // A description wins over everything the lookup would show.
        {true, false, false, false, Identity::known},
        {true, true, true, true, Identity::known},
        // Without the lookup feature only the notice shows, whatever the view state says.
        {false, false, true, true, Identity::unknown},
        // A running lookup hides the consent question and the button.
        {false, true, true, true, Identity::lookingUp},
        {false, true, false, true, Identity::askingConsent},
        {false, true, false, false, Identity::offeringLookup},
    };
    for (const auto& row : table) {
        // The four flags stream as digits, so a failing row prints, for example, 0111.
        EXPECT_EQ(
            AppDetailPresentation::identity(row.described, row.canRequest, row.running, row.asking),
            row.identity)
            << row.described << row.canRequest << row.running << row.asking;
    }
}

TEST(AppDetailPresentationTests, OnlyAGrantedConsentLooksUpWithoutAsking) {
    // Both unasked and denied still ask, so an earlier decline never blocks asking again.
    EXPECT_TRUE(AppDetailPresentation::asksBeforeLookup(UpdateCheckConsent::unasked));
    EXPECT_TRUE(AppDetailPresentation::asksBeforeLookup(UpdateCheckConsent::denied));
    EXPECT_FALSE(AppDetailPresentation::asksBeforeLookup(UpdateCheckConsent::granted));
}

TEST(AppDetailPresentationTests, PauseControlsFollowTheHolds) {
    using Controls = AppDetailPresentation::PauseControls;
    AppActionSummary summary;
    // A snooze or a pause is not ended from here.
    summary.snoozedUntil = Date(100);
    summary.isSuspended = true;
    // The first flag follows the mute and the second the allowance; a snooze and a suspension turn
    // on neither, and any() is false only when both are off.
    EXPECT_EQ(AppDetailPresentation::pauseControls(summary), (Controls{false, false}));
    EXPECT_FALSE(AppDetailPresentation::pauseControls(summary).any());
    summary.mutedUntil = Date(200);
    EXPECT_EQ(AppDetailPresentation::pauseControls(summary), (Controls{true, false}));
    summary.allowedUntilTransferEnds = true;
    EXPECT_EQ(AppDetailPresentation::pauseControls(summary), (Controls{true, true}));
    summary.mutedUntil.reset();
    EXPECT_EQ(AppDetailPresentation::pauseControls(summary), (Controls{false, true}));
}

}  // namespace
}  // namespace tollward
