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

constexpr int chevronSize = 9;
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
    column->addWidget(mainLine(content, now));

    auto* bar = new LevelBar(this);
    const UsageRowModel::Bar level = UsageRowModel::bar(content.item.bytes, content.threshold);
    bar->setLevel(level.value, Style::colour(level.tint));
    column->addWidget(bar);

    if (content.isExpanded) {
        column->addWidget(expandedDetail(content));
    }
}

QAbstractButton* UsageRow::mainLine(const Content& content, Date now) {
    toggle_ = new PlainButton(this);
    toggle_->setAccessibleName(qtText(UsageRowModel::toggleName(app_, content.isExpanded)));
    connect(toggle_, &QAbstractButton::clicked, this, [this] {
        if (onToggle_) {
            onToggle_();
        }
    });
    auto* line = new QHBoxLayout(toggle_);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(5);

    const QPalette& colours = palette();
    line->addWidget(new SymbolLabel(content.isExpanded ? "chevron.down" : "chevron.right",
                                    Labels::tone(Hierarchy::tertiary, colours), chevronSize));
    auto* name = new ElidedLabel(qtText(app_), TextStyle::callout);
    line->addWidget(name);
    if (content.isChronic) {
        QLabel* snail = Labels::plain(qtText(UsageRowModel::chronicMarker), TextStyle::caption);
        snail->setToolTip(qtText(UsageRowModel::chronicHelp));
        line->addWidget(snail);
        // Its help shows on hover; a click still reaches the line.
        snail->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    }
    if (const auto marker = UsageRowModel::snoozeMarker(content.snoozedUntil, now)) {
        QLabel* snoozed = Labels::plain(qtText(*marker), TextStyle::caption2);
        Labels::setTextColour(*snoozed, Labels::tone(Hierarchy::tertiary, colours));
        line->addWidget(snoozed);
    }
    line->addStretch(1);
    QLabel* bytes =
        Labels::plain(qtText(MenuPresentation::format(content.item.bytes)), TextStyle::caption);
    Labels::setTextColour(*bytes,
                          UsageRowModel::isOverThreshold(content.item.bytes, content.threshold)
                              ? Style::colour(Style::Colour::red)
                              : Labels::tone(Hierarchy::secondary, colours));
    line->addWidget(bytes);
    return toggle_;
}

QWidget* UsageRow::expandedDetail(const Content& content) {
    auto* detail = new QWidget(this);
    auto* column = new QVBoxLayout(detail);
    column->setContentsMargins(detailIndent, 1, 0, 0);
    column->setSpacing(3);
    const QPalette& colours = palette();

    QLabel* what =
        Labels::wrapping(qtText(content.explanation ? content.explanation->whatItIs
                                                    : std::string(UsageRowModel::unknownApp)),
                         TextStyle::caption);
    Labels::setTextColour(*what, Labels::tone(Hierarchy::secondary, colours));
    column->addWidget(what);
    if (content.actionLine) {
        QLabel* action = Labels::wrapping(qtText(*content.actionLine), TextStyle::caption2);
        Labels::setTextColour(*action, Labels::tone(Hierarchy::tertiary, colours));
        column->addWidget(action);
    }
    if (onDetails_) {
        auto* details = new LinkButton(qtText(UsageRowModel::detailsButton));
        details->setFont(Style::font(TextStyle::caption, details->font()));
        details->setAccessibleName(qtText(UsageRowModel::detailsName(app_)));
        connect(details, &QAbstractButton::clicked, this, [this] { onDetails_(); });
        column->addWidget(details);
    }
    return detail;
}

}  // namespace tollward
