#pragma once

#include <optional>
#include <string>
#include <vector>

#include "TollwardCore/Foundation/Calendar.hpp"
#include "TollwardCore/Foundation/Date.hpp"
#include "TollwardCore/Storage/EnforcementHistory.hpp"
#include "TollwardCore/Warnings/AppActionSummary.hpp"

namespace tollward {

// The sentences that explain an app's summary: the detail lines of the settings window and the
// short line under the app's row in the menu panel. Times of day are local "HH:mm".
namespace AppActionPresentation {

// Never empty.
[[nodiscard]] std::vector<std::string> lines(const AppActionSummary& summary, Date now,
                                             const Calendar& calendar);
// The most important fact, or absent when there is nothing to say.
[[nodiscard]] std::optional<std::string> panelLine(const AppActionSummary& summary, Date now,
                                                   const Calendar& calendar);
// "just now", "<m> min ago", "<h> h ago" or "<d> d ago".
[[nodiscard]] std::string relative(Date date, Date now);
// "Last: <what was done> <when>", with the rule and the loop breaker when known.
[[nodiscard]] std::string lastActionLine(const EnforcementHistory::Record& record, Date now);

}  // namespace AppActionPresentation

}  // namespace tollward
