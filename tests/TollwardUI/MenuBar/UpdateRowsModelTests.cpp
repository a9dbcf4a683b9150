/*
 * Checks which update row the menu picks and the wording of the consent detail and of the
 * available-update title.
 */
#include "TollwardUI/MenuBar/UpdateRowsModel.hpp"

#include <gtest/gtest.h>

namespace tollward {
namespace {

using Shown = UpdateRowsModel::Shown;

// By the table, a pending consent question wins whenever it exists, so both flags true still gives
// consent; the available row shows only when no consent is pending.
TEST(UpdateRowsModelTests, TheUnansweredConsentComesBeforeAnAvailableUpdate) {
    const struct {
        bool consentPrompt;
        bool availableUpdate;
        Shown shown;
    } table[] = {
        {false, false, Shown::none},
        {false, true, Shown::available},
        {true, false, Shown::consent},
        {true, true, Shown::consent},
    };
    for (const auto& row : table) {
        EXPECT_EQ(UpdateRowsModel::shown(row.consentPrompt, row.availableUpdate), row.shown)
            << row.consentPrompt << row.availableUpdate;
    }
}

TEST(UpdateRowsModelTests, TextsNameTheFeedsHostTheRunningSystemAndTheVersionAsWritten) {
    EXPECT_EQ(UpdateRowsModel::consentDetail("updates.example"),
              "Once a day this app can ask updates.example whether a newer version exists. It "
              "sends only the version number and your Linux version \u2014 no account, no usage "
              "data, no app names.");
    // The version is used exactly as given, so 2.0.10 is not reformatted or reordered.
    EXPECT_EQ(UpdateRowsModel::availableTitle("2.0.10"), "Version 2.0.10 is available");
}

}  // namespace
}  // namespace tollward
