#pragma once

#include <QElapsedTimer>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardUI/MenuBar/MenuContent.hpp"

class QScrollArea;

namespace tollward {

// The menu panel's window: a frameless pop-up holding the panel's content, placed under the
// tray icon (or the cursor) and kept on screen, as tall as its content or the screen allows,
// also when the screens change under it. Shown as an ordinary window, it is placed so once and
// then moves only as the person moves it, or to stay on the screens as it grows.
// Its class name carries the panel marker, so MenuBarPanel::dismiss finds it as a pop-up and
// as an ordinary window alike. Every appearance marks the last alert as seen and brings the
// content up to date. Main thread only.
class MenuBarExtraWindow final : public QWidget {
    Q_OBJECT

public:
    // The window's flags as the tray icon's panel.
    static constexpr Qt::WindowFlags popUpFlags{Qt::Popup | Qt::FramelessWindowHint};

    // The engine and the openers must outlive the window.
    MenuBarExtraWindow(TollwardEngine& engine, MenuContent::Actions actions,
                       NetworkSettingsOpener& networkSettings, UrlOpener& links,
                       QWidget* parent = nullptr);

    [[nodiscard]] MenuContent& content() const noexcept { return *content_; }

    // Shows the panel under `anchor`, the tray icon's rectangle on screen; under the mouse
    // pointer when the tray gives no rectangle (an empty one).
    void popUp(const QRect& anchor = {});
    // The tray icon was clicked: closes the panel when it is open, else pops it up. A click
    // that itself closed the pop-up (a pop-up closes on any click outside it) leaves it closed.
    void toggle(const QRect& anchor = {});

    // Where a panel of `size` goes for `anchor` on a screen whose free area is `screen`:
    // centred under the anchor, above it where there is no room below, and moved inside the
    // screen's free area.
    [[nodiscard]] static QPoint placement(const QRect& anchor, QSize size, const QRect& screen);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Refits when the content's layout changes without a rebuild (a row showing more lines).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Sizes the window to its content within the screen and places it.
    void fit();
    // Shown as an ordinary window, the panel stays where the person put it.
    [[nodiscard]] bool stays() const;
    // Takes `size` where it stands; lying within the screens, it stays within them as it grows.
    void resizeInPlace(QSize size, QMargins frame);

    TollwardEngine& engine_;
    MenuContent* content_;
    QScrollArea* scroll_;
    QRect anchor_;  // empty until the first pop-up
    QElapsedTimer closedAt_;
    bool refitPending_ = false;
};

}  // namespace tollward
