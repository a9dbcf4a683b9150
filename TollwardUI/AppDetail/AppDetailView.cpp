/*
 * Builds the app detail sheet and keeps it current. The constructor lays out a header (name,
 * subtitle, policy picker), a scrolling body with the identity sections and the activity section,
 * and a footer. It then hooks a QueuedRebuild to a list of engine fields, with refresh as its
 * callback. refresh reads the explanation and refills the subtitle, the policy picker, the
 * identity part and the activity part in turn. The engine is read at every refill, while
 * shownLines_ keeps the last drawn action lines so their labels are rebuilt only when the text
 * changes.
 */
#include "TollwardUI/AppDetail/AppDetailView.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "TollwardCore/Warnings/AppActionPresentation.hpp"
#include "TollwardUI/AppDetail/AppDetailPresentation.hpp"
#include "TollwardUI/AppDetail/PolicyPicker.hpp"
#include "TollwardUI/Kit/ElidedLabel.hpp"
#include "TollwardUI/Kit/FormWidgets.hpp"
#include "TollwardUI/Kit/Labels.hpp"
#include "TollwardUI/Kit/QtText.hpp"
#include "TollwardUI/Runtime/QueuedRebuild.hpp"

namespace tollward {

namespace {

QLabel* sectionTitle(const QString& text) {
    QLabel* title = Labels::plain(text, Style::TextStyle::subheadline);
    Labels::setWeight(*title, QFont::Medium);
    return title;
}

QLabel* secondaryCaption(const QString& text) {
    QLabel* label = Labels::plain(text, Style::TextStyle::caption);
    Labels::setTone(*label, Style::Hierarchy::secondary);
    return label;
}

}  // namespace

// Every widget must be built before rebuild_ is created and before the first refresh, because
// refresh and fillIdentity use the member pointers without null checks.
AppDetailView::AppDetailView(TollwardEngine& engine, std::string app, std::function<void()> onClose,
                             QWidget* parent)
    : QWidget(parent), engine_(engine), app_(std::move(app)), onClose_(std::move(onClose)) {
    setAccessibleName("Details for " + qtText(app_));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addWidget(header());
    layout->addWidget(FormWidgets::divider());

    auto* scroll = new QScrollArea;
    // A resizable widget with horizontal scrolling turned off makes the body follow the sheet's
    // width and wrap rather than scroll sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    auto* sections = new QVBoxLayout(body);
    // Clear of the scroll bar when one shows.
    sections->setContentsMargins(0, 0, 6, 0);
    sections->setSpacing(12);
    sections->addWidget(knownSection());
    sections->addWidget(unknownSection());
    sections->addWidget(FormWidgets::divider());
    sections->addWidget(activity());
    sections->addStretch(1);
    scroll->setWidget(body);
    // A stretch of 1 gives the scroll area all spare height, so the header and the footer keep
    // their natural size.
    layout->addWidget(scroll, 1);

    layout->addWidget(FormWidgets::divider());
    layout->addWidget(footer());

    // Only changes to these fields refill the sheet. Data the sheet reads from a field missing
    // from this list stays stale until one of the listed fields changes.
    rebuild_ = QueuedRebuild::onEngineChanges(
        engine,
        {EngineField::settings, EngineField::capabilities, EngineField::cloudExplanations,
         EngineField::explainInFlight, EngineField::explainFailures, EngineField::usage,
         EngineField::events, EngineField::chronic, EngineField::snoozedUntil,
         EngineField::suspended, EngineField::protectedReasons},
        this, [this] { refresh(); });
    // Fills the sheet right away so it does not start out empty.
    refresh();
}

QWidget* AppDetailView::header() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* name = new ElidedLabel(qtText(app_), Style::TextStyle::title3);
    Labels::setWeight(*name, QFont::DemiBold);
    titles->addWidget(name);
    subtitle_ = new ElidedLabel({}, Style::TextStyle::caption);
    Labels::setTone(*subtitle_, Style::Hierarchy::secondary);
    titles->addWidget(subtitle_);
    layout->addLayout(titles, 1);
    // The picker is refilled through fill() on each refresh.
    policy_ = new PolicyPicker(engine_, app_);
    layout->addWidget(policy_, 0, Qt::AlignTop);
    return row;
}

QWidget* AppDetailView::activity() {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto* usage = new QVBoxLayout;
    usage->setSpacing(4);
    usage->addWidget(sectionTitle("Usage"));
    auto* stat = new QHBoxLayout;
    stat->setSpacing(4);
    stat->addWidget(secondaryCaption("Last hour"));
    lastHour_ = Labels::plain({}, Style::TextStyle::caption);
    lastHour_->setAccessibleName("Used in the last hour");
    stat->addWidget(lastHour_);
    stat->addSpacing(8);
    // fillActivity shows this caption only while the summary marks the app as chronic.
    slowButSteady_ = secondaryCaption("\U0001F40C slow but steady");
    stat->addWidget(slowButSteady_);
    stat->addStretch(1);
    usage->addLayout(stat);
    layout->addLayout(usage);

    layout->addWidget(FormWidgets::divider());
    // The section title sits at index 0, followed by one label per action line; fillActivity
    // depends on this layout.
    linesLayout_ = new QVBoxLayout;
    linesLayout_->setSpacing(4);
    linesLayout_->addWidget(sectionTitle("Tollward actions"));
    layout->addLayout(linesLayout_);
    return box;
}

QWidget* AppDetailView::footer() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);

    pauseControls_ = new QWidget;
    auto* pause = new QHBoxLayout(pauseControls_);
    pause->setContentsMargins(0, 2, 0, 0);
    pause->setSpacing(8);
    askAgain_ = new QPushButton("Ask me again");
    askAgain_->setAccessibleName("Stop muting " + qtText(app_));
    stopAllowing_ = new QPushButton("Stop allowing");
    stopAllowing_->setAccessibleName("Watch " + qtText(app_) + " again");
    // Both buttons share the callout font and turn off auto-default, so neither becomes the
    // default button when it gets focus.
    for (QPushButton* button : {askAgain_, stopAllowing_}) {
        button->setFont(Style::font(Style::TextStyle::callout, button->font()));
        button->setAutoDefault(false);
        pause->addWidget(button);
    }
    layout->addWidget(pauseControls_);
    layout->addStretch(1);
    auto* close = new QPushButton("Close");
    close->setAutoDefault(false);
    layout->addWidget(close);

    // Each button only tells the engine; the sheet updates itself when the engine reports the
    // change through the rebuild.
    connect(askAgain_, &QPushButton::clicked, this, [this] { engine_.unmuteAsks(app_); });
    connect(stopAllowing_, &QPushButton::clicked, this, [this] { engine_.resumeWatching(app_); });
    // onClose_ may be empty, so it is checked before the call.
    connect(close, &QPushButton::clicked, this, [this] {
        if (onClose_) {
            onClose_();
        }
    });
    return row;
}

// The explanation is read once and passed to fillIdentity, so the subtitle and the identity part
// always come from the same answer.
void AppDetailView::refresh() {
    const auto explanation = engine_.explanation(app_);
    // Without an explanation the subtitle hides and keeps its old text.
    subtitle_->setVisible(explanation.has_value());
    if (explanation) {
        subtitle_->setFullText(qtText(AppDetailPresentation::subtitle(*explanation)));
    }
    policy_->fill();
    fillIdentity(explanation);
    fillActivity(engine_.currentTime());
}

void AppDetailView::fillActivity(Date now) {
    // 3600 seconds is the window of the past hour ending at `now`.
    lastHour_->setText(qtText(TollwardEngine::format(engine_.totalBytes(app_, 3600, now))));
    const AppActionSummary summary = engine_.actionSummary(app_, now);
    slowButSteady_->setVisible(summary.isChronic);

    std::vector<std::string> lines = AppActionPresentation::lines(summary, now, engine_.calendar());
    // Comparing with shownLines_ keeps a refill whose lines are unchanged from deleting and
    // recreating the labels.
    if (lines != shownLines_) {
        // Only labels go; the section title stays first.
        while (linesLayout_->count() > 1) {
            QLayoutItem* item = linesLayout_->takeAt(1);
            delete item->widget();
            delete item;
        }
        for (const std::string& line : lines) {
            QLabel* label = Labels::wrapping(qtText(line), Style::TextStyle::caption);
            Labels::setTone(*label, Style::Hierarchy::secondary);
            linesLayout_->addWidget(label);
        }
        shownLines_ = std::move(lines);
    }

    // The row hides when neither button applies. Example: a muted app with no allowance shows the
    // row with only "Ask me again".
    const auto controls = AppDetailPresentation::pauseControls(summary);
    pauseControls_->setVisible(controls.any());
    askAgain_->setVisible(controls.askAgain);
    stopAllowing_->setVisible(controls.stopAllowing);
}

}  // namespace tollward
