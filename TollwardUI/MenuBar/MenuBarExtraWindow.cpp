#include "TollwardUI/MenuBar/MenuBarExtraWindow.hpp"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "TollwardUI/Kit/ScreenChanges.hpp"
#include "TollwardUI/Kit/ScreenPlacement.hpp"
#include "TollwardUI/Kit/WindowFrame.hpp"

namespace tollward {

namespace {

// Between the anchor and the panel.
constexpr int gap = 4;
// A click on the tray icon arrives this soon after the pop-up closed on that very click.
constexpr qint64 closingClickMilliseconds = 300;

int clampedInto(int start, int length, int areaStart, int areaLength) {
    // A panel larger than the area keeps its leading edge inside it.
    return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}

}  // namespace

MenuBarExtraWindow::MenuBarExtraWindow(TollwardEngine& engine, MenuContent::Actions actions,
                                       NetworkSettingsOpener& networkSettings, UrlOpener& links,
                                       QWidget* parent)
    : QWidget(parent, popUpFlags),
      engine_(engine),
      content_(new MenuContent(engine, std::move(actions), networkSettings, links)),
      scroll_(new QScrollArea) {
    setAccessibleName(QStringLiteral("Tollward"));
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidget(content_);
    layout->addWidget(scroll_);
    connect(content_, &MenuContent::rebuilt, this, &MenuBarExtraWindow::fit);
    content_->installEventFilter(this);
    connect(new ScreenChanges(this), &ScreenChanges::changed, this, [this] {
        if (isVisible()) {
            fit();
        }
    });
    fit();
}

void MenuBarExtraWindow::popUp(const QRect& anchor) {
    // Taken once, so that the open panel stays put when the pointer moves on.
    anchor_ = anchor.isEmpty() ? QRect(QCursor::pos(), QSize(1, 1)) : anchor;
    fit();
    show();
    raise();
}

void MenuBarExtraWindow::toggle(const QRect& anchor) {
    if (isVisible()) {
        close();
        return;
    }
    if (closedAt_.isValid() && closedAt_.elapsed() < closingClickMilliseconds) {
        return;
    }
    popUp(anchor);
}

QPoint MenuBarExtraWindow::placement(const QRect& anchor, QSize size, const QRect& screen) {
    int x = anchor.center().x() - size.width() / 2;
    int y = anchor.y() + anchor.height() + gap;
    const bool roomBelow = y + size.height() <= screen.y() + screen.height();
    const int above = anchor.y() - gap - size.height();
    if (!roomBelow && above >= screen.y()) {
        y = above;
    }
    x = clampedInto(x, size.width(), screen.x(), screen.width());
    y = clampedInto(y, size.height(), screen.y(), screen.height());
    return {x, y};
}

void MenuBarExtraWindow::showEvent(QShowEvent* event) {
    // The content has rebuilt itself as it came on screen, just before.
    QWidget::showEvent(event);
    engine_.markAlertsSeen();
}

void MenuBarExtraWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Only a pop-up closes on the click that may reach the tray icon next.
    if (windowType() == Qt::Popup) {
        closedAt_.start();
    }
}

void MenuBarExtraWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MenuBarExtraWindow::paintEvent(QPaintEvent* /*event*/) {
    // A hairline edge, so the frameless panel stands apart from what lies behind it.
    QPainter painter(this);
    QColor edge = palette().color(QPalette::WindowText);
    edge.setAlphaF(0.25F);
    painter.setPen(edge);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

bool MenuBarExtraWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == content_ && event->type() == QEvent::LayoutRequest && !refitPending_) {
        // After the layout has handled the request.
        refitPending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                refitPending_ = false;
                fit();
            },
            Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

bool MenuBarExtraWindow::stays() const {
    return isVisible() && windowType() != Qt::Popup;
}

void MenuBarExtraWindow::resizeInPlace(QSize size, QMargins frame) {
    const std::vector<QRect> areas = ScreenChanges::freeAreas();
    // Put partly off the screens by the person, it is theirs to move.
    const bool within =
        ScreenPlacement::liesWithin(QRect(pos(), this->size().grownBy(frame)), areas);
    if (size != this->size()) {
        setFixedSize(size);
    }
    if (within) {
        const QPoint at = ScreenPlacement::kept(QRect(pos(), size.grownBy(frame)), areas).topLeft();
        if (at != pos()) {
            move(at);
        }
    }
}

void MenuBarExtraWindow::fit() {
    QRect anchor = anchor_.isEmpty() ? QRect(QCursor::pos(), QSize(1, 1)) : anchor_;
    const QScreen* screen = QGuiApplication::screenAt(anchor.center());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
        if (screen != nullptr && !anchor_.isEmpty()) {
            // The anchor's screen is gone: the panel stays where it goes now, also once that
            // screen is back.
            anchor_ = ScreenPlacement::kept(anchor_, {screen->availableGeometry()});
            anchor = anchor_;
        }
    }
    // Shown as an ordinary window, the panel has a frame around it.
    const QMargins frame = WindowFrame::margins(*this);
    const QRect area = (screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1920, 1080))
                           .marginsRemoved(frame);
    content_->layout()->activate();
    const int contentWidth = content_->size().width();
    const int contentHeight = content_->layout()->totalHeightForWidth(contentWidth);
    content_->resize(contentWidth, contentHeight);
    const QMargins edge = layout()->contentsMargins();
    const int chrome = edge.top() + edge.bottom();
    const bool scrolls = contentHeight + chrome > area.height();
    const int barWidth = scrolls ? scroll_->verticalScrollBar()->sizeHint().width() : 0;
    const QSize size(contentWidth + edge.left() + edge.right() + barWidth,
                     std::min(contentHeight + chrome, area.height()));
    if (stays()) {
        resizeInPlace(size, frame);
        return;
    }
    if (size != this->size()) {
        setFixedSize(size);
    }
    const QPoint at = placement(anchor, size, area) - QPoint(frame.left(), frame.top());
    if (at != pos()) {
        move(at);
    }
}

}  // namespace tollward
