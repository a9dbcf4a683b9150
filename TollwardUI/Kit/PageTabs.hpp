#pragma once

#include <QTabWidget>

namespace tollward {

// Tabs over pages that a click or the keyboard switches, never the wheel: a turn over the tab
// bar goes on to the window, so a wheel meant for a page never brings up another.
class PageTabs final : public QTabWidget {
    Q_OBJECT

public:
    explicit PageTabs(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace tollward
