/*
 * Shows each app's usage under a header with a limit, an optional warning line, an empty text, the
 * rows and a summary. While PressHold reports a hold, refill only refreshes rows that already
 * exist and calls holdBack, so no rows are added or removed under the pointer. When the hold ends,
 * endHold emits released if a refill is due. Event filters on the rows, rowBox_ and every holder
 * up to the window notice moves. Those moves lead to one queued hover refresh after the layout
 * settles.
 */
#include "TollwardUI/MenuBar/UsageList.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <utility>

#include "TollwardUI/Kit/FormWidgets.hpp"
#include "TollwardUI/Kit/Labels.hpp"
#include "TollwardUI/Kit/PointerHover.hpp"
#include "TollwardUI/Kit/PressHold.hpp"
#include "TollwardUI/Kit/QtText.hpp"
#include "TollwardUI/Kit/SymbolLabel.hpp"

namespace tollward {

namespace {

using Style::Hierarchy;
using Style::TextStyle;

// The caption label is handed back through text, so the caller can set its wording later.
QWidget* warningLine(QLabel** text) {
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(6);
    layout->addWidget(
        new SymbolLabel("exclamationmark.triangle.fill", Style::colour(Style::Colour::orange),
                        FormWidgets::symbolSize(TextStyle::caption)),
        0, Qt::AlignTop);
    *text = Labels::wrapping({}, TextStyle::caption);
    layout->addWidget(*text, 1);
    return line;
}

QLabel* secondaryLine(Hierarchy tone) {
    QLabel* label = Labels::plain({}, TextStyle::caption);
    Labels::setTextColour(*label, Labels::tone(tone, label->palette()));
    return label;
}

}  // namespace

UsageList::UsageList(AppCallback onToggle, AppCallback onDetails, QWidget* parent)
    : QWidget(parent),
      onToggle_(std::move(onToggle)),
      onDetails_(std::move(onDetails)),
      rowBox_(new QWidget),
      rows_(*FormWidgets::column(rowBox_)),
      press_(new PressHold(*rowBox_)) {
    QVBoxLayout* layout = FormWidgets::column(this);
    auto* header = new QHBoxLayout;
    title_ = Labels::plain({}, TextStyle::subheadline);
    Labels::setWeight(*title_, QFont::Medium);
    header->addWidget(title_);
    header->addStretch(1);
    limit_ = secondaryLine(Hierarchy::secondary);
    header->addWidget(limit_);
    layout->addLayout(header);
    warning_ = warningLine(&warningText_);
    layout->addWidget(warning_);
    empty_ = secondaryLine(Hierarchy::secondary);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setContentsMargins(0, 8, 0, 8);
    layout->addWidget(empty_);
    layout->addWidget(rowBox_);
    rowBox_->installEventFilter(this);
    summary_ = secondaryLine(Hierarchy::tertiary);
    layout->addWidget(summary_);
    connect(press_, &PressHold::ended, this, &UsageList::endHold);
}

void UsageList::refill(const UsageListModel::List& list, const std::vector<UsageRow::Content>& rows,
                       Date now) {
    // During a hold, contents for apps that have no row yet are skipped.
    if (press_->isHeld()) {
        for (const UsageRow::Content& content : rows) {
            if (UsageRow* row = rows_.find(content.item.app)) {
                row->refill(content, now);
            }
        }
        press_->holdBack();
        return;
    }
    title_->setText(qtText(list.title));
    limit_->setText(qtText(list.limit.value_or("")));
    limit_->setVisible(list.limit.has_value());
    Labels::setWrappingText(*warningText_, qtText(list.warning.value_or("")));
    warning_->setVisible(list.warning.has_value());
    empty_->setText(qtText(list.emptyText.value_or("")));
    // A warning wins over the empty text. If both are set, only the warning shows, and the rows
    // and summary stay hidden.
    empty_->setVisible(!list.warning && list.emptyText);
    const bool listed = !list.warning && !list.emptyText;
    rowBox_->setVisible(listed && !rows.empty());
    rows_.update(
        listed ? rows : std::vector<UsageRow::Content>{},
        [](const UsageRow::Content& content) { return content.item.app; },
        [this, now](const UsageRow::Content& content) { return makeRow(content, now); },
        [now](UsageRow& row, const UsageRow::Content& content) { row.refill(content, now); });
    summary_->setText(qtText(listed ? list.rows.summary.value_or("") : ""));
    summary_->setVisible(listed && list.rows.summary);
}

UsageRow* UsageList::makeRow(const UsageRow::Content& content, Date now) {
    auto* row = new UsageRow(
        content, [this, app = content.item.app] { onToggle_(app); },
        [this, app = content.item.app] { onDetails_(app); }, now);
    // The filter catches this row's moves.
    row->installEventFilter(this);
    press_->watch(*row);
    return row;
}

bool UsageList::eventFilter(QObject* watched, QEvent* event) {
    // Only moves that can slide rows under the pointer count, and the event is always passed on.
    if (event->type() == QEvent::Move && slidesRows(*watched)) {
        refreshHoverLater();
    }
    return QWidget::eventFilter(watched, event);
}

void UsageList::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The rows also slide under the pointer when the list, what holds it or the window moves.
    for (QWidget* holder = this; holder != nullptr;
         holder = holder->isWindow() ? nullptr : holder->parentWidget()) {
        holder->installEventFilter(this);
    }
}

void UsageList::endHold(bool refillDue) {
    // With more than one button held, Qt may have lost track of which row the pointer is on.
    refreshHoverLater();
    if (refillDue) {
        Q_EMIT released();
    }
}

bool UsageList::slidesRows(const QObject& moved) const {
    // Objects that are not widgets never carry rows.
    if (!moved.isWidgetType()) {
        return false;
    }
    const auto& widget = static_cast<const QWidget&>(moved);
    // A row, rowBox_ itself, or any widget that holds rowBox_.
    return qobject_cast<const UsageRow*>(&widget) != nullptr || &widget == rowBox_ ||
           widget.isAncestorOf(rowBox_);
}

void UsageList::refreshHoverLater() {
    // exchange returns the earlier flag. If a refresh is already queued, further moves in the same
    // pass add nothing, so ten moves give one refresh.
    if (std::exchange(hoverRefreshQueued_, true)) {
        return;
    }
    // Once the layout that moved the rows has placed them all.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The flag is cleared before refreshing, so moves after this point can queue again.
            hoverRefreshQueued_ = false;
            PointerHover::refresh(*window());
        },
        Qt::QueuedConnection);
}

}  // namespace tollward
