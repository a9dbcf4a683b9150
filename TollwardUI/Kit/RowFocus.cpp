/*
 * Records where keyboard focus sits among the rows as a row index and a control index, and puts it
 * back later on the control at the same index in a surviving row. It also chains the rows' Tab
 * controls after the last control before the list. `controls` is the shared definition of a row's
 * controls, in findChildren order, so the indices from `find` and `carry` line up.
 */
#include "TollwardUI/Kit/RowFocus.hpp"

#include <algorithm>

namespace tollward::RowFocus {

namespace {

bool stopsTab(const QWidget& widget) {
    // TabFocus is part of StrongFocus and WheelFocus, so those policies count as Tab stops too.
    return (widget.focusPolicy() & Qt::TabFocus) != 0;
}

bool canTake(const QWidget& widget) {
    // isVisibleTo the window ignores whether the window itself is shown, so rows of a hidden
    // window still count.
    return stopsTab(widget) && widget.isEnabled() && widget.isVisibleTo(widget.window());
}

bool holds(const QWidget& row, const QWidget* widget) {
    // True for the row itself or any widget inside it.
    return widget != nullptr && (widget == &row || row.isAncestorOf(widget));
}

std::vector<QWidget*> controls(const QWidget& row) {
    std::vector<QWidget*> found;
    for (QWidget* child : row.findChildren<QWidget*>()) {
        // A drop-down's list, made once it is first opened, is a window of its own.
        if (stopsTab(*child) && child->window() == row.window()) {
            found.push_back(child);
        }
    }
    return found;
}

QWidget* sameControl(const QWidget& row, std::size_t index) {
    const std::vector<QWidget*> candidates = controls(row);
    // With focus on control 2, the new row's control 2 gets it if it can take it; otherwise its
    // first control that can, and null if none can.
    if (index < candidates.size() && canTake(*candidates[index])) {
        return candidates[index];
    }
    const auto first = std::find_if(candidates.begin(), candidates.end(),
                                    [](const QWidget* candidate) { return canTake(*candidate); });
    return first != candidates.end() ? *first : nullptr;
}

// The last control before the list in the window's Tab order: the rows' controls follow it.
QWidget* controlBefore(const QWidget& list) {
    // Walks backwards round the focus chain, skipping the list's own widgets, and gives null once
    // it is back at the list.
    for (QWidget* widget = list.previousInFocusChain(); widget != &list;
         widget = widget->previousInFocusChain()) {
        if (!list.isAncestorOf(widget) && stopsTab(*widget)) {
            return widget;
        }
    }
    return nullptr;
}

QWidget* controlAfter(const QWidget& list) {
    for (QWidget* widget = list.nextInFocusChain(); widget != &list;
         widget = widget->nextInFocusChain()) {
        // Unlike controlBefore, which only anchors the Tab order, this one receives focus, so it
        // must be able to take it.
        if (!list.isAncestorOf(widget) && canTake(*widget)) {
            return widget;
        }
    }
    return nullptr;
}

}  // namespace

std::optional<Place> find(const std::vector<QWidget*>& rows) {
    // No rows, or no focused widget in their window, gives an empty result.
    const QWidget* focus = rows.empty() ? nullptr : rows.front()->window()->focusWidget();
    for (std::size_t index = 0; index < rows.size() && focus != nullptr; ++index) {
        if (holds(*rows[index], focus)) {
            const std::vector<QWidget*> held = controls(*rows[index]);
            const auto at = std::find(held.begin(), held.end(), focus);
            // Focus on the row itself, or on a widget that is not among its controls, gives an
            // index equal to the count of controls, so carry falls back to the row's first
            // control.
            return Place{index, static_cast<std::size_t>(at - held.begin())};
        }
    }
    return std::nullopt;
}

void carry(const Place& from, const std::vector<QWidget*>& rows, QWidget* whenEmpty,
           const QWidget& list) {
    // Focus is not moved in a hidden list or a minimised window.
    if (!list.isVisible() || list.window()->isMinimized()) {
        return;
    }
    QWidget* target = nullptr;
    if (!rows.empty()) {
        // The row index is clamped: focus in row 5 when 3 rows remain goes to row 2.
        target = sameControl(*rows[std::min(from.row, rows.size() - 1)], from.control);
    }
    if (target == nullptr) {
        // The caller's widget for an empty list is tried before the next control after the list.
        target = whenEmpty != nullptr ? whenEmpty : controlAfter(list);
    }
    if (target != nullptr) {
        // As Tab gives it: a field's text is selected, to be typed over.
        target->setFocus(Qt::TabFocusReason);
    }
}

void order(const std::vector<QWidget*>& rows, const QWidget& list) {
    // With no control before the list, the first control is not chained to anything, but the rest
    // still follow one another.
    QWidget* previous = controlBefore(list);
    for (const QWidget* row : rows) {
        for (QWidget* control : controls(*row)) {
            if (previous != nullptr) {
                QWidget::setTabOrder(previous, control);
            }
            previous = control;
        }
    }
}

}  // namespace tollward::RowFocus
