#pragma once

#include <QObject>
#include <QPointF>
#include <optional>

class QMouseEvent;

namespace tollward {

// Makes a double click on any button one click on the button pressed first. The window system
// hands the second click of a double click to whatever is under the pointer by then: after the
// first click removed a row, the row that moved up, and after it closed a window, the window
// beneath. Once a press of the left button reached an enabled button, every further press of
// that button within the desktop's double-click interval and distance, in whichever window of
// ours, is dropped before any widget sees it, with its release; so is the next press of such a
// burst. Anything else (a double click in a text field, a second click later or elsewhere, the
// keyboard) goes through as before. One for the application, alive as long as it runs.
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
    // The last press of a burst that began on a button.
    std::optional<Press> burst_;
    bool dropRelease_ = false;
};

}  // namespace tollward
