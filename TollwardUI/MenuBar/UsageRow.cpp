/*
 * Builds the widgets of one usage row once, then updates them in place. The constructor creates
 * three parts: the main line (a flat button holding the chevron, name, markers and byte figure),
 * the level bar, and the detail block. It keeps pointers to their parts. `refill` writes
 * everything that depends on `Content`, and the constructor calls it too, so first display and
 * later updates follow the same path. Clicks are only forwarded to the callbacks given at
 * construction; the row never changes its own expanded state.
 */
#include "TollwardUI/MenuBar/UsageRow.hpp"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "TollwardCore/Foundation/ByteFormatter.hpp"
#include "TollwardUI/Kit/ElidedLabel.hpp"
#include "TollwardUI/Kit/Labels.hpp"
#include "TollwardUI/Kit/LevelBar.hpp"
#include "TollwardUI/Kit/LinkButton.hpp"
#include "TollwardUI/Kit/PlainButton.hpp"
#include "TollwardUI/Kit/QtText.hpp"
#include "TollwardUI/Kit/SymbolLabel.hpp"
#include "TollwardUI/MenuBar/UsageRowModel.hpp"

namespace tollward {

namespace {

using Style::Hierarchy;
using Style::TextStyle;

constexpr int chevronSize = 8;
constexpr int detailIndent = 14;

}  // namespace

UsageRow::UsageRow(const Content& content, Callback onToggle, Callback onDetails, Date now,
                   QWidget* parent)
    : QWidget(parent),
      app_(content.item.app),
      onToggle_(std::move(onToggle)),
      onDetails_(std::move(onDetails)) {
    setObjectName(qtText(app_));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    // `mainLine` and `expandedDetail` assign the part pointers as a side effect, so they must run
    // before anything reads them.
    column->addWidget(mainLine());
    bar_ = new LevelBar(this);
    column->addWidget(bar_);
    column->addWidget(expandedDetail());
    // `refill` dereferences every part pointer, so it has to come after all three parts exist.
    refill(content, now);
}

void UsageRow::refill(const Content& content, Date now) {
    const QPalette& colours = palette();
    // The accessible name follows the state, e.g. "Explain <app>" while collapsed and "Collapse
    // <app>" while expanded.
    toggle_->setAccessibleName(qtText(UsageRowModel::toggleName(app_, content.isExpanded)));
    chevron_->setSymbol(content.isExpanded ? "chevron.down" : "chevron.right",
                        Labels::tone(Hierarchy::tertiary, colours));
    chronic_->setVisible(content.isChronic);
    // Computed once and used for both the text and the visibility, so an ended snooze hides the
    // label rather than showing it empty.
    const auto marker = UsageRowModel::snoozeMarker(content.snoozedUntil, now);
    snoozed_->setText(qtText(marker.value_or("")));
    snoozed_->setVisible(marker.has_value());
    bytes_->setText(qtText(MenuPresentation::format(content.item.bytes)));
    // Red only when a rule exists and the bytes reach it; with threshold 0 the figure keeps the
    // secondary tone.
    Labels::setTextColour(*bytes_,
                          UsageRowModel::isOverThreshold(content.item.bytes, content.threshold)
                              ? Style::colour(Style::Colour::red)
                              : Labels::tone(Hierarchy::secondary, colours));
    // With threshold 0 this is the default `Bar`, an empty green bar.
    const UsageRowModel::Bar level = UsageRowModel::bar(content.item.bytes, content.threshold);
    bar_->setLevel(level.value, Style::colour(level.tint));

    // Apps without an explanation show the fixed unknown-app sentence instead of a blank label.
    Labels::setWrappingText(*whatItIs_,
                            qtText(content.explanation ? content.explanation->whatItIs
                                                       : std::string(UsageRowModel::unknownApp)));
    Labels::setWrappingText(*action_, qtText(content.actionLine.value_or("")));
    action_->setVisible(content.actionLine.has_value());
    // Expanding only shows or hides this block; its widgets exist either way, so they keep their
    // state across a toggle.
    detail_->setVisible(content.isExpanded);
}

QAbstractButton* UsageRow::mainLine() {
    toggle_ = new PlainButton(this);
    // The check lets a row be built with an empty toggle callback.
    connect(toggle_, &QAbstractButton::clicked, this, [this] {
        if (onToggle_) {
            onToggle_();
        }
    });
    // The layout sits inside the button, so the whole line is the click target, not just its text.
    auto* line = new QHBoxLayout(toggle_);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(5);

    const QPalette& colours = palette();
    chevron_ =
        new SymbolLabel("chevron.right", Labels::tone(Hierarchy::tertiary, colours), chevronSize);
    line->addWidget(chevron_);
    // The name is set once and never refilled, since a row always shows the same `app_`.
    line->addWidget(new ElidedLabel(qtText(app_), TextStyle::callout));
    chronic_ = Labels::plain(qtText(UsageRowModel::chronicMarker), TextStyle::caption);
    chronic_->setToolTip(qtText(UsageRowModel::chronicHelp));
    // Its help shows on hover; a click still reaches the line.
    chronic_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    line->addWidget(chronic_);
    snoozed_ = Labels::plain({}, TextStyle::caption2);
    Labels::setTextColour(*snoozed_, Labels::tone(Hierarchy::tertiary, colours));
    line->addWidget(snoozed_);
    // The stretch pushes the byte figure to the right edge of the line.
    line->addStretch(1);
    bytes_ = Labels::plain({}, TextStyle::caption);
    line->addWidget(bytes_);
    return toggle_;
}

QWidget* UsageRow::expandedDetail() {
    detail_ = new QWidget(this);
    auto* column = new QVBoxLayout(detail_);
    column->setContentsMargins(detailIndent, 1, 0, 0);
    column->setSpacing(3);
    const QPalette& colours = palette();

    whatItIs_ = Labels::wrapping({}, TextStyle::caption);
    Labels::setTextColour(*whatItIs_, Labels::tone(Hierarchy::secondary, colours));
    column->addWidget(whatItIs_);
    action_ = Labels::wrapping({}, TextStyle::caption2);
    Labels::setTextColour(*action_, Labels::tone(Hierarchy::tertiary, colours));
    column->addWidget(action_);
    // The link exists only when a details callback was given, which is why its lambda calls
    // `onDetails_` without a check.
    if (onDetails_) {
        auto* details = new LinkButton(qtText(UsageRowModel::detailsButton));
        details->setFont(Style::font(TextStyle::caption, details->font()));
        details->setAccessibleName(qtText(UsageRowModel::detailsName(app_)));
        connect(details, &QAbstractButton::clicked, this, [this] { onDetails_(); });
        column->addWidget(details);
    }
    return detail_;
}

}  // namespace tollward
