/*
 * Builds one warning card as a fixed-width vertical layout: a header row and, when the plan has
 * answers, rows of ToastButtons. The header holds the sign, the fitted title, subtitle and body
 * text, and a close button. The close button and a window-manager close both call the dismiss
 * callback; each answer button calls the action callback with its action. The card does not close
 * itself, because the owner decides what happens next. `paintEvent` draws a rounded
 * window-coloured card with a border, orange for persistent warnings and faint grey otherwise;
 * this relies on the translucent background its owner sets.
 */
#include "TollwardUI/Toasts/ToastView.hpp"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include "TollwardUI/Kit/Labels.hpp"
#include "TollwardUI/Kit/QtText.hpp"
#include "TollwardUI/Kit/Style.hpp"
#include "TollwardUI/Kit/SymbolLabel.hpp"
#include "TollwardUI/Kit/SymbolTable.hpp"
#include "TollwardUI/Kit/TextFitting.hpp"
#include "TollwardUI/Kit/WindowSizing.hpp"
#include "TollwardUI/Toasts/ToastButton.hpp"
#include "TollwardUI/Toasts/ToastModel.hpp"

namespace tollward {

namespace {

using Style::TextStyle;

// Used both as the header row's spacing and, doubled, in the text width, so both numbers must stay
// the same.
constexpr int headerSpacing = 8;
// The title is cut to at most two lines, while the subtitle and the body are passed 0.
constexpr int titleLines = 2;

// A label of fixed lines: the card's width is fixed, so its text is broken here, also inside
// an app name too long for one line.
QLabel* fittedLabel(const std::string& text, TextStyle style, int width, int maximumLines) {
    const QString full = qtText(text);
    QLabel* label = Labels::plain(QString(), style);
    // The label is created first so the text is fitted with the font that the label's style
    // actually gives it.
    label->setText(TextFitting::lines(full, label->font(), width, maximumLines));
    label->setAccessibleName(full);
    return label;
}

int lineHeight(TextStyle style, const QFont& base) {
    return QFontMetrics(Style::font(style, base)).height();
}

}  // namespace

ToastView::ToastView(const NotificationPlan& plan, ActionHandler onAction, DismissHandler onDismiss,
                     QWidget* parent)
    : QWidget(parent),
      style_(plan.style),
      onAction_(std::move(onAction)),
      onDismiss_(std::move(onDismiss)) {
    setFocusPolicy(Qt::NoFocus);
    // This must come before `header`, which reads `width()` to compute how wide the text may be.
    setFixedWidth(WindowSizing::scaled(ToastModel::cardWidth, font()));
    auto* card = new QVBoxLayout(this);
    card->setContentsMargins(ToastModel::cardPadding, ToastModel::cardPadding,
                             ToastModel::cardPadding, ToastModel::cardPadding);
    card->setSpacing(8);
    card->addLayout(header(plan));
    // A plan without answers gets no button area, so the card ends after the header.
    if (!plan.actions.empty()) {
        card->addLayout(answers(plan));
    }
    // With the width fixed, this settles the height from the fitted lines and button rows.
    adjustSize();
}

QBoxLayout* ToastView::header(const NotificationPlan& plan) {
    const QPalette& colours = palette();
    // Persistent warnings use an orange sign; transient ones use the secondary text tone.
    const QColor signColour = style_ == NotificationStyle::persistent
                                  ? Style::colour(Style::Colour::orange)
                                  : Labels::tone(Style::Hierarchy::secondary, colours);
    auto* sign = new SymbolLabel(ToastModel::symbol(style_), signColour,
                                 lineHeight(TextStyle::headline, font()));

    auto* close = new QToolButton;
    close->setAutoRaise(true);
    close->setFocusPolicy(Qt::NoFocus);
    close->setAccessibleName(QStringLiteral("Dismiss"));
    // The close icon is as tall as a caption2 line, so it matches the body text's size.
    const int closeSize = lineHeight(TextStyle::caption2, font());
    close->setIcon(SymbolTable::tinted("xmark", Labels::tone(Style::Hierarchy::secondary, colours),
                                       QSize(closeSize, closeSize), devicePixelRatioF()));
    close->setIconSize(QSize(closeSize, closeSize));
    connect(close, &QToolButton::clicked, this, [this] {
        if (onDismiss_) {
            onDismiss_();
        }
    });

    // For example, a 340-wide card with a 20-pixel sign and a 22-pixel close button leaves 340 −
    // 24 − 20 − 22 − 16 = 258 pixels for the text.
    const int textWidth = width() - 2 * ToastModel::cardPadding - sign->width() -
                          close->sizeHint().width() - 2 * headerSpacing;
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(fittedLabel(plan.title, TextStyle::headline, textWidth, titleLines));
    const QColor secondary = Labels::tone(Style::Hierarchy::secondary, colours);
    for (const auto& [line, style] : {std::pair{&plan.subtitle, TextStyle::caption},
                                      std::pair{&plan.body, TextStyle::caption2}}) {
        // An empty subtitle or body adds no label, so the card leaves no blank line for it.
        if (line->empty()) {
            continue;
        }
        QLabel* label = fittedLabel(*line, style, textWidth, 0);
        Labels::setTextColour(*label, secondary);
        text->addWidget(label);
    }

    auto* row = new QHBoxLayout;
    row->setSpacing(headerSpacing);
    row->addWidget(sign, 0, Qt::AlignTop);
    // Only the text column stretches, keeping the sign and the close button at their natural
    // widths at the two ends.
    row->addLayout(text, 1);
    row->addWidget(close, 0, Qt::AlignTop);
    return row;
}

QBoxLayout* ToastView::answers(const NotificationPlan& plan) {
    auto* rows = new QVBoxLayout;
    rows->setSpacing(6);
    for (const auto& actions : ToastModel::buttonRows(plan.actions)) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        for (const NotificationAction action : actions) {
            // Primary is decided by equality with the first action, so a duplicate of that action
            // would also be drawn as primary.
            const ToastButtonStyle look{action == plan.actions.front(), isDestructive(action)};
            auto* button = new ToastButton(qtText(title(action)), look);
            connect(button, &ToastButton::clicked, this, [this, action] {
                if (onAction_) {
                    onAction_(action);
                }
            });
            row->addWidget(button, 0, Qt::AlignVCenter);
        }
        // The trailing stretch keeps the buttons packed to the left instead of spreading them
        // across the row.
        row->addStretch(1);
        rows->addLayout(row);
    }
    return rows;
}

QColor ToastView::borderColour() const {
    if (style_ == NotificationStyle::persistent) {
        QColor orange = Style::colour(Style::Colour::orange);
        orange.setAlphaF(0.5F);
        return orange;
    }
    QColor secondary = Labels::tone(Style::Hierarchy::secondary, palette());
    // The tone's own alpha is scaled, so an opaque tone becomes 15% alpha and a half-transparent
    // one becomes 7.5%.
    secondary.setAlphaF(secondary.alphaF() * 0.15F);
    return secondary;
}

void ToastView::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The border is drawn inside the card's rounded outline.
    const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath card;
    card.addRoundedRect(outline, ToastModel::cornerRadius, ToastModel::cornerRadius);
    painter.fillPath(card, palette().color(QPalette::Window));
    painter.setPen(QPen(borderColour(), 1.0));
    painter.drawPath(card);
}

void ToastView::closeEvent(QCloseEvent* event) {
    // The close is accepted, and the owner's dismiss callback then hides and removes the card.
    event->accept();
    if (onDismiss_) {
        onDismiss_();
    }
}

}  // namespace tollward
