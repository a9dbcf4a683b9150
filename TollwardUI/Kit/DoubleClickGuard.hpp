#pragma once

#include <QObject>
#include <QPointF>
#include <optional>

class QMouseEvent;

namespace tollward {

// Makes a double click on a button one click on the button pressed first. The window system
// hands the second click of a double click to whatever is under the pointer by then: the row
// that moved up after the first click removed one, or the window beneath one that the first
// click closed. So once a left press reached an enabled button, each further left press within
// the desktop's double-click interval of the one before and its double-click distance of the
// first, in whichever window of ours, is dropped with its release before any widget sees it: a
// double or triple click acts once. Anything else goes through as before: a double click in a
// text field, a second click later or elsewhere, the keyboard. One for the application, alive
// as long as it runs.
class DoubleClickGuard final : public QObject {
    Q_OBJECT

public:
    // Installs itself on the application, which must exist.
    DoubleClickGuard();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether a press that reached a window continues the burst that began on a button.
    [[nodiscard]] bool continuesBurst(const QMouseEvent& press) const;
    bool filterWindowEvent(const QMouseEvent& event);

    struct Press {
        Qt::MouseButton button;
        quint64 timestamp;
        QPointF global;
    };
    // The burst that began on a button: where it began, and when its last press came.
    std::optional<Press> burst_;
    bool dropRelease_ = false;
};

}  // namespace tollward
