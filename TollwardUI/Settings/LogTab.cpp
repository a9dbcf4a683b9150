/*
 * Shows the engine's events as keyed rows in a scroll area, and a stacked layout switches to an
 * empty label when there are none. Each rebuild first records an anchor, the row at the top of the
 * view and its offset, unless a live one remains from before, and then lets the keyed rows add
 * rows for new events. When the scroll range changes or the anchor row moves, keepAnchor scrolls
 * the row back to where it was. keepingAnchor_ marks these scrolls as the tab's own, so the value
 * handler keeps the anchor; any other scroll drops it.
 */
#include "TollwardUI/Settings/LogTab.hpp"

#include <QApplication>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <cmath>

#include "TollwardUI/Kit/FormWidgets.hpp"
#include "TollwardUI/Kit/Labels.hpp"
#include "TollwardUI/Kit/QtText.hpp"
#include "TollwardUI/Kit/SymbolLabel.hpp"
#include "TollwardUI/Runtime/QueuedRebuild.hpp"

namespace tollward {

namespace {

// Hours and minutes in the locale's short time format, which in some locales carries seconds.
QString timeOfDay(Date at) {
    // Removes a separator followed by one or two s, as in h:mm:ss or HH.mm.ss; a format that
    // writes seconds any other way keeps them.
    static const QRegularExpression seconds("[:.]ss?");
    const QLocale locale;
    const QString format = locale.timeFormat(QLocale::ShortFormat).remove(seconds);
    // unixTime() is in seconds and may be fractional; 12.3456 s rounds to 12346 ms.
    const auto milliseconds = static_cast<qint64>(std::llround(at.unixTime() * 1000.0));
    return locale.toString(QDateTime::fromMSecsSinceEpoch(milliseconds).time(), format);
}

}  // namespace

LogTab::KindLook LogTab::look(TollwardEvent::Kind kind) noexcept {
    switch (kind) {
        case TollwardEvent::Kind::info:
            return {"info.circle", std::nullopt};
        case TollwardEvent::Kind::warning:
            return {"exclamationmark.triangle", Style::Colour::orange};
        case TollwardEvent::Kind::enforced:
            return {"hand.raised.fill", Style::Colour::red};
    }
    // Reached only for a value outside the listed kinds, which gets the info look.
    return {"info.circle", std::nullopt};
}

LogTab::LogTab(TollwardEngine& engine, QWidget* parent)
    : QWidget(parent),
      engine_(engine),
      pages_(new QStackedLayout(this)),
      empty_(Labels::plain("Nothing yet", Style::TextStyle::body)),
      scroll_(new QScrollArea),
      rows_(FormWidgets::scrolledRows(*scroll_, QMargins(12, 0, 12, 0), 0)) {
    setAccessibleName("Log");
    pages_->setContentsMargins(0, 8, 0, 8);
    empty_->setAlignment(Qt::AlignCenter);
    Labels::setTextColour(*empty_, Labels::tone(Style::Hierarchy::secondary, empty_->palette()));
    pages_->addWidget(empty_);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setAccessibleName("Events");
    pages_->addWidget(scroll_);
    QScrollBar* bar = scroll_->verticalScrollBar();
    // The rows are placed once the list has been laid out again, which may grow it.
    connect(bar, &QScrollBar::rangeChanged, this, &LogTab::keepAnchor);
    // Any scroll but the tab's own ends the anchor, however it is made: a scroll-bar action,
    // "Scroll here" from the bar's menu, an accessibility client setting the value.
    connect(bar, &QScrollBar::valueChanged, this, [this] {
        if (!keepingAnchor_) {
            anchor_.reset();
        }
    });

    QueuedRebuild::onEngineChanges(engine, {EngineField::events}, this, [this] { rebuild(); });
    rebuild();
}

void LogTab::rebuild() {
    // A row anchored earlier stays the one being read until the list is scrolled.
    if (!anchor_ || anchor_->row.isNull()) {
        anchor_ = topRow();
    }
    const auto& events = engine_.events();
    rows_.update(
        events, [](const TollwardEvent& event) { return event.id; },
        [this](const TollwardEvent& event) {
            QWidget* made = row(event);
            // Each row reports its own moves to this tab, so a move of the anchor row can be
            // undone in eventFilter.
            made->installEventFilter(this);
            return made;
        },
        // An event never changes once logged.
        [](QWidget& /*row*/, const TollwardEvent& /*event*/) {});
    // Every row's divider is set again after each update, because a new row at the top means the
    // former first row now needs its line; findChild depends on row() naming the frame divider.
    bool first = true;
    for (QWidget* row : rows_.rows()) {
        row->findChild<QFrame*>(QStringLiteral("divider"))->setVisible(!first);
        first = false;
    }
    pages_->setCurrentWidget(events.empty() ? static_cast<QWidget*>(empty_) : scroll_);
}

std::optional<LogTab::Anchor> LogTab::topRow() const {
    const int scrolled = scroll_->verticalScrollBar()->value();
    // At the very top no anchor is taken, so new events push the list down and stay in view.
    if (scrolled == 0) {
        return std::nullopt;
    }
    for (QWidget* row : rows_.rows()) {
        // The first row whose bottom lies below the view's top is the row at the top; with rows at
        // 0, 40 and 80, each 40 high, a scroll of 50 picks the second row with offset 10.
        if (row->y() + row->height() > scrolled) {
            return Anchor{row, scrolled - row->y()};
        }
    }
    return std::nullopt;
}

void LogTab::keepAnchor() {
    if (anchor_ && !anchor_->row.isNull()) {
        // The flag is restored on leaving, after the valueChanged that setValue emits has been
        // handled.
        const QScopedValueRollback<bool> own(keepingAnchor_, true);
        scroll_->verticalScrollBar()->setValue(anchor_->row->y() + anchor_->offset);
    }
}

bool LogTab::eventFilter(QObject* watched, QEvent* event) {
    // The anchor row can move without the scroll range changing, so its own moves are watched as
    // well.
    if (event->type() == QEvent::Move && anchor_ && watched == anchor_->row) {
        keepAnchor();
    }
    return QWidget::eventFilter(watched, event);
}

QWidget* LogTab::row(const TollwardEvent& event) {
    auto* row = new QWidget;
    row->setProperty("eventID", qtText(event.id));
    row->setAccessibleName(qtText(event.message));
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Between rows: hidden on the first.
    auto* divider = new QFrame;
    divider->setObjectName(QStringLiteral("divider"));
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    // A faint line in the text colour: no text, so not shaded to read like one.
    QPalette line = divider->palette();
    line.setColor(QPalette::WindowText, Labels::tone(Style::Hierarchy::quaternary, line));
    divider->setPalette(line);
    column->addWidget(divider);
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(8);
    column->addLayout(layout);

    const KindLook kind = look(event.kind);
    const QColor text = QApplication::palette().color(QPalette::WindowText);
    // A kind without a colour takes the secondary tone of the application's text colour.
    const QColor colour = kind.colour ? Style::colour(*kind.colour)
                                      : Style::hierarchical(Style::Hierarchy::secondary, text);
    auto* symbol =
        new SymbolLabel(kind.symbol, colour, FormWidgets::symbolSize(Style::TextStyle::callout));
    symbol->setAccessibleName(qtText(TollwardEvent::rawValue(event.kind)));
    layout->addWidget(symbol, 0, Qt::AlignTop);

    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(Labels::wrapping(qtText(event.message), Style::TextStyle::callout));
    QLabel* time = Labels::plain(timeOfDay(event.at), Style::TextStyle::caption2);
    Labels::setTextColour(*time, Labels::tone(Style::Hierarchy::secondary, time->palette()));
    words->addWidget(time);
    layout->addLayout(words, 1);
    return row;
}

}  // namespace tollward
