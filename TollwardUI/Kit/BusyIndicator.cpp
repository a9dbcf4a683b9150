/*
 * Draws an indeterminate spinner that animates only while it is visible. Showing starts a timer
 * whose ticks advance step_ round the eight spokes and ask for a repaint, and hiding stops it.
 * Each paint fades every spoke by how far it trails the current step.
 */
#include "TollwardUI/Kit/BusyIndicator.hpp"

#include <QPainter>
#include <QTimer>

#include "TollwardUI/Kit/Labels.hpp"

namespace tollward {

namespace {

constexpr int spokes = 8;
constexpr int stepMilliseconds = 100;

}  // namespace

BusyIndicator::BusyIndicator(int size, QWidget* parent)
    : QWidget(parent), timer_(new QTimer(this)) {
    // Painting reads only width(), so the widget must stay square.
    setFixedSize(size, size);
    setAccessibleName("In progress");
    timer_->setInterval(stepMilliseconds);
    connect(timer_, &QTimer::timeout, this, [this] {
        // Wraps through 0 to 7, so the bright spoke goes round without end.
        step_ = (step_ + 1) % spokes;
        update();
    });
}

void BusyIndicator::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = width();
    painter.translate(side / 2, side / 2);
    QPen pen(Labels::tone(Style::Hierarchy::secondary, palette()));
    // A side of 32 gives strokes 4 px wide, reaching from about 7 to 13.4 px off centre.
    pen.setWidthF(side / 8);
    pen.setCapStyle(Qt::RoundCap);
    for (int spoke = 0; spoke < spokes; ++spoke) {
        // The spoke at the current step is the brightest; the ones behind it fade.
        const int behind = (step_ - spoke + spokes) % spokes;
        QColor colour = pen.color();
        // Each step behind dims the spoke by 0.11, so the spoke seven behind keeps 0.23 of the
        // tone's opacity.
        colour.setAlphaF(colour.alphaF() * static_cast<float>(1.0 - 0.11 * behind));
        QPen faded = pen;
        faded.setColor(colour);
        painter.setPen(faded);
        painter.drawLine(QPointF(0, -side * 0.22), QPointF(0, -side * 0.42));
        // Positive angles turn clockwise on screen, so spoke indices climb clockwise and the
        // brightest spoke moves that way as step_ grows.
        painter.rotate(360.0 / spokes);
    }
}

void BusyIndicator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    timer_->start();
}

void BusyIndicator::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    timer_->stop();
}

}  // namespace tollward
