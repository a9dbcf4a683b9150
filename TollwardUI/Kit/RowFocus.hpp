#pragma once

#include <QWidget>
#include <cstddef>
#include <optional>
#include <vector>

// The keyboard focus among the rows of a list (KeyedRows), kept as item views keep their current
// index. A row's controls are its widgets that Tab stops at, in the order the row holds them: the
// same control of another row is the one at the same place among its controls.
namespace tollward::RowFocus {

// Where the focus of the rows' window is, when it is in one of the rows.
struct Place {
    std::size_t row;
    // Among the row's controls; past them when the focus is on none.
    std::size_t control;
};

[[nodiscard]] std::optional<Place> find(const std::vector<QWidget*>& rows);

// Gives the focus, which was at `from` in a row now gone, to the same control of the row now at
// that index, or of the last row when there are fewer (its first control that can take it when
// that one cannot), or else to `whenEmpty`, and without it to the first control after the list.
// Nothing takes it while the list is off the screen (its page or window hidden, the window
// minimized): a key would then act on a control the user never saw take the focus.
void carry(const Place& from, const std::vector<QWidget*>& rows, QWidget* whenEmpty,
           const QWidget& list);

// Puts the rows' controls in the window's Tab order in the list's order, right after the last
// control before the list, wherever and whenever the rows were made.
void order(const std::vector<QWidget*>& rows, const QWidget& list);

}  // namespace tollward::RowFocus
