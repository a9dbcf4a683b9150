#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "TollwardCore/Enforcement/PauseFailure.hpp"
#include "TollwardCore/Enforcement/RuleBreach.hpp"
#include "TollwardCore/Storage/BudgetStatus.hpp"
#include "TollwardCore/Storage/EnforcementAction.hpp"
#include "TollwardCore/Warnings/NotificationPlan.hpp"

namespace tollward {

// Turns what the engine decided into warnings with their exact wording and buttons. Pure: the
// engine passes the counts and the current budget status (absent without a budget).
namespace NotificationComposer {

// Asked about this often within an hour, an always-block app gets the repeated-ask warning.
inline constexpr int repeatedAskThreshold = 4;

// "<pct>% of your plan used · <left> left", or "" without a budget status.
[[nodiscard]] std::string budgetLine(const std::optional<BudgetStatus>& budget);

// The warning for one breach, by its rule's level; a highlight gives a plan with an empty title,
// which is never shown.
[[nodiscard]] NotificationPlan plan(const RuleBreach& breach,
                                    const std::optional<BudgetStatus>& budget);
// One warning for several breaches, naming all of their apps; an empty list gives a plan that is
// never shown.
[[nodiscard]] NotificationPlan mergedPlan(const std::vector<RuleBreach>& breaches,
                                          const std::optional<BudgetStatus>& budget);
// An always-block app moving data; the repeated-ask plan once it has been asked about often.
[[nodiscard]] NotificationPlan blockedAppPlan(const std::string& app, std::uint64_t bytes,
                                              const std::optional<BudgetStatus>& budget,
                                              bool seededByPreset, int asksInLastHour);
[[nodiscard]] NotificationPlan repeatedAskPlan(const std::string& app, std::uint64_t bytes,
                                               const std::optional<BudgetStatus>& budget,
                                               int asksInLastHour);
// An app enforced again and again within 6 hours, now frozen instead.
[[nodiscard]] NotificationPlan loopBreakerPlan(const std::string& app, int count,
                                               std::uint64_t wastedBytes,
                                               const std::optional<BudgetStatus>& budget);
// After an automatic enforcement; `window` is the rule's window label.
[[nodiscard]] NotificationPlan enforcedPlan(const std::string& app, std::uint64_t bytes,
                                            const std::string& window, EnforcementAction action);
// After a pause that could not be made safe, so that the app goes on.
[[nodiscard]] NotificationPlan pauseFailedPlan(const std::string& app, const PauseFailure& failure);
// After the user's pause of an app whose every process someone else had stopped already: it is
// theirs to continue, so nothing was paused.
[[nodiscard]] NotificationPlan leftToOthersPlan(const std::string& app);

}  // namespace NotificationComposer

}  // namespace tollward
