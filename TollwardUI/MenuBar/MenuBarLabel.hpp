#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <optional>

#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardCore/Foundation/Executor.hpp"
#include "TollwardCore/Warnings/MenuPresentation.hpp"

class QSystemTrayIcon;

namespace tollward {

// The menu-bar item's title and symbol for the engine's state, kept current: it follows every
// change of the state it is made of, and while an alert takes over the title a one-shot timer
// brings the title back when the alert's time is up, with no engine change needed. Shown as a
// tray icon: the symbol with a short title painted on it, and the title as the tooltip.
// Main thread only.
class MenuBarLabel final : public QObject {
    Q_OBJECT

public:
    // The engine and the executor must outlive the label.
    MenuBarLabel(TollwardEngine& engine, Executor& executor, QObject* parent = nullptr);
    ~MenuBarLabel() override;
    MenuBarLabel(const MenuBarLabel&) = delete;
    MenuBarLabel& operator=(const MenuBarLabel&) = delete;

    [[nodiscard]] const MenuPresentation::MenuBar& menuBar() const noexcept { return menuBar_; }
    [[nodiscard]] QString toolTip() const;
    // In the application palette's text colour.
    [[nodiscard]] QIcon icon() const;

    // Shows the label on the tray icon from now on.
    void attach(QSystemTrayIcon& tray);

Q_SIGNALS:
    // The title or the symbol changed.
    void changed();

private:
    void refresh();

    TollwardEngine& engine_;
    Executor& executor_;
    MenuPresentation::MenuBar menuBar_;
    std::optional<Executor::TimerId> alertEnd_;
};

}  // namespace tollward
