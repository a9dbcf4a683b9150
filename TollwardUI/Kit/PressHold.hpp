#pragma once

#include <QObject>

class QWidget;

namespace tollward {

// A mouse press held on a list's rows, from the press until no button is held, wherever the last
// one is let go (also off the rows or off the window). While it lasts, a refill brings only the
// rows' own content up to date and keeps which row is where, so that the release lands on the
// row that was pressed; it says so with `holdBack`. A list that hides gets no release: its press
// ends there, owing no refill (a list is refilled as it shows again).
class PressHold final : public QObject {
    Q_OBJECT

public:
    // Watches presses on `rows`, the widget that holds the rows; owned by it.
    explicit PressHold(QWidget& rows);

    // Watches presses on `row` and every widget in it: a press reaches the innermost widget that
    // takes it.
    void watch(QWidget& row);
    [[nodiscard]] bool isHeld() const noexcept { return held_; }
    // A refill came during the hold and left the rows in place.
    void holdBack() noexcept { heldBack_ = true; }

Q_SIGNALS:
    // The press ended; `refillDue` when a refill was held back and may now reorder the rows.
    // Emitted before the release reaches any widget: a refill must be queued.
    void ended(bool refillDue);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void hold();
    void end(bool refillDue);

    QWidget& rows_;
    bool held_ = false;
    bool heldBack_ = false;
};

}  // namespace tollward
