#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "TollwardCore/Warnings/AppActionPresentation.hpp"
#include "TollwardUI/Kit/FormWidgets.hpp"
#include "TollwardUI/Kit/Labels.hpp"
#include "TollwardUI/Kit/QtText.hpp"
#include "TollwardUI/Kit/SymbolLabel.hpp"
#include "TollwardUI/MenuBar/MenuContent.hpp"
#include "TollwardUI/MenuBar/UsageListModel.hpp"
#include "TollwardUI/MenuBar/UsageRow.hpp"
#include "TollwardUI/Runtime/QueuedRebuild.hpp"

namespace tollward {

namespace {

using Style::Hierarchy;
using Style::TextStyle;

QWidget* warningLine(const std::string& text) {
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(6);
    layout->addWidget(
        new SymbolLabel("exclamationmark.triangle.fill", Style::colour(Style::Colour::orange),
                        FormWidgets::symbolSize(TextStyle::caption)),
        0, Qt::AlignTop);
    layout->addWidget(Labels::wrapping(qtText(text), TextStyle::caption), 1);
    return line;
}

QLabel* secondaryLine(const std::string& text, Hierarchy tone) {
    QLabel* label = Labels::plain(qtText(text), TextStyle::caption);
    Labels::setTextColour(*label, Labels::tone(tone, label->palette()));
    return label;
}

// The app whose row has the keyboard focus, so the rebuilt row can take it back.
std::optional<std::string> focusedRow(const QWidget* list) {
    for (QWidget* widget = QApplication::focusWidget(); widget != nullptr && widget != list;
         widget = widget->parentWidget()) {
        if (const auto* row = qobject_cast<const UsageRow*>(widget)) {
            return row->app();
        }
    }
    return std::nullopt;
}

}  // namespace

void MenuContent::rebuildUsage() {
    std::optional<std::string> focused;
    if (usageList_ != nullptr) {
        focused = focusedRow(usageList_);
    }
    delete usageList_;
    usageList_ = makeUsageList();
    place(usageBody_, usageList_);
    if (!focused) {
        return;
    }
    for (UsageRow* row : usageList_->findChildren<UsageRow*>()) {
        if (row->app() == *focused) {
            row->toggleButton()->setFocus();
        }
    }
}

QWidget* MenuContent::makeUsageList() {
    const auto primary = primaryRule();
    const UsageListModel::List list =
        UsageListModel::list({engine_.usage(), primary, engine_.capabilities(),
                              engine_.lastSampleFailureAt().has_value(), engine_.isRunning()});

    auto* stack = new QWidget;
    auto* column = new QVBoxLayout(stack);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* header = new QHBoxLayout;
    QLabel* title = Labels::plain(qtText(list.title), TextStyle::subheadline);
    Labels::setWeight(*title, QFont::Medium);
    header->addWidget(title);
    header->addStretch(1);
    if (list.limit) {
        header->addWidget(secondaryLine(*list.limit, Hierarchy::secondary));
    }
    column->addLayout(header);

    if (list.warning) {
        column->addWidget(warningLine(*list.warning));
        return stack;
    }
    if (list.emptyText) {
        QLabel* empty = secondaryLine(*list.emptyText, Hierarchy::secondary);
        empty->setAlignment(Qt::AlignCenter);
        empty->setContentsMargins(0, 8, 0, 8);
        column->addWidget(empty);
        return stack;
    }
    const Date now = engine_.currentTime();
    const std::uint64_t threshold = UsageListModel::threshold(primary);
    for (const AppUsage& item : list.rows.shown) {
        const auto snoozed = engine_.snoozedUntil().find(item.app);
        UsageRow::Content content{
            .item = item,
            .threshold = threshold,
            .isChronic = engine_.chronic().contains(item.app),
            .snoozedUntil = snoozed != engine_.snoozedUntil().end() ? std::optional(snoozed->second)
                                                                    : std::nullopt,
            .isExpanded = expandedApp_ == item.app,
            .explanation = engine_.explanation(item.app),
            .actionLine = AppActionPresentation::panelLine(engine_.actionSummary(item.app, now),
                                                           now, engine_.calendar()),
        };
        column->addWidget(new UsageRow(
            content, [this, app = item.app] { toggle(app); },
            [this, app = item.app] { openDetails(app); }, now));
    }
    if (list.rows.summary) {
        column->addWidget(secondaryLine(*list.rows.summary, Hierarchy::tertiary));
    }
    return stack;
}

void MenuContent::toggle(const std::string& app) {
    expandedApp_ = expandedApp_ == app ? std::nullopt : std::optional(app);
    // The row that was clicked goes with the rebuild, so it waits for the click to finish.
    queued_->request();
}

void MenuContent::openDetails(const std::string& app) {
    engine_.setDetailApp(app);
    if (actions_.openSettings) {
        actions_.openSettings();
    }
}

}  // namespace tollward
