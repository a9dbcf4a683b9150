/*
 * Builds the usage list and fills it from the engine. refillUsage gets the list's texts and shown
 * rows from UsageListModel, then joins each row with per-app engine data into one
 * UsageRow::Content. Expanding a row and releasing a held press do not refill directly; both go
 * through queued_->request(). Opening details hands the app to the engine before the settings
 * action runs.
 */
#include "TollwardCore/Warnings/AppActionPresentation.hpp"
#include "TollwardUI/MenuBar/MenuContent.hpp"
#include "TollwardUI/MenuBar/UsageList.hpp"
#include "TollwardUI/MenuBar/UsageListModel.hpp"
#include "TollwardUI/Runtime/QueuedRebuild.hpp"

namespace tollward {

UsageList* MenuContent::makeUsageList() {
    auto* list = new UsageList([this](const std::string& app) { toggle(app); },
                               [this](const std::string& app) { openDetails(app); });
    // The list emits released when a hold ends with a refill still due.
    connect(list, &UsageList::released, this, [this] { queued_->request(); });
    return list;
}

void MenuContent::refillUsage() {
    const auto primary = primaryRule();
    const UsageListModel::List list =
        UsageListModel::list({engine_.usage(), primary, engine_.capabilities(),
                              engine_.lastSampleFailureAt().has_value(), engine_.isRunning()});
    // One time is taken for all rows, so each action line is worked out from the same instant.
    const Date now = engine_.currentTime();
    const std::uint64_t threshold = UsageListModel::threshold(primary);
    std::vector<UsageRow::Content> rows;
    for (const AppUsage& item : list.rows.shown) {
        // A missing entry gives the row no snooze time.
        const auto snoozed = engine_.snoozedUntil().find(item.app);
        rows.push_back({
            .item = item,
            .threshold = threshold,
            .isChronic = engine_.chronic().contains(item.app),
            .snoozedUntil = snoozed != engine_.snoozedUntil().end() ? std::optional(snoozed->second)
                                                                    : std::nullopt,
            .isExpanded = expandedApp_ == item.app,
            .explanation = engine_.explanation(item.app),
            .actionLine = AppActionPresentation::panelLine(engine_.actionSummary(item.app, now),
                                                           now, engine_.calendar()),
        });
    }
    usageList_->refill(list, rows, now);
}

void MenuContent::toggle(const std::string& app) {
    // At most one row is expanded: with "A" expanded, toggle("A") collapses it, while toggle("B")
    // expands "B" and collapses "A".
    expandedApp_ = expandedApp_ == app ? std::nullopt : std::optional(app);
    queued_->request();
}

void MenuContent::openDetails(const std::string& app) {
    // The engine gets the app first; without a settings action, only the detail app changes.
    engine_.setDetailApp(app);
    if (actions_.openSettings) {
        actions_.openSettings();
    }
}

}  // namespace tollward
