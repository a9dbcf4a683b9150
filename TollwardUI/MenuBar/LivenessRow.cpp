/*
 * Builds the liveness row: a peak line (label, wrapping app-and-bytes, threshold) above a watch
 * line (symbol, trigger summary, dot, watch time). The constructor creates the widgets and then
 * calls refill. refill takes text and the symbol name from LivenessRowModel::lines and hides the
 * peak line whenever the model gives no peak.
 */
#include "TollwardUI/MenuBar/LivenessRow.hpp"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "TollwardUI/Kit/Labels.hpp"
#include "TollwardUI/Kit/QtText.hpp"
#include "TollwardUI/Kit/SymbolLabel.hpp"
#include "TollwardUI/MenuBar/LivenessRowModel.hpp"

namespace tollward {

namespace {

using Style::TextStyle;

// A margin-free line with 4 px spacing, used for both the peak line and the watch line.
QHBoxLayout* line() {
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    return layout;
}

}  // namespace

LivenessRow::LivenessRow(const LivenessStats& stats, const std::string& primaryWindowLabel,
                         std::uint64_t primaryThreshold, Date now, QWidget* parent)
    : QWidget(parent) {
    // Everything is secondary caption 2 but the peak's app and bytes.
    Labels::setTextColour(*this, Labels::tone(Style::Hierarchy::secondary, palette()));
    // Read from the parent's palette, or the default palette without a parent, rather than from
    // this row, whose text has just been made secondary.
    const QColor primary = parent ? parent->palette().color(QPalette::WindowText)
                                  : QPalette().color(QPalette::WindowText);

    peakLine_ = new QWidget(this);
    QHBoxLayout* peak = line();
    // Top alignment keeps the label level with the first line when the app name wraps onto more
    // lines.
    peak->addWidget(
        Labels::plain(qtText(LivenessRowModel::peakLabel), TextStyle::caption2, peakLine_), 0,
        Qt::AlignTop);
    // The app name comes from outside and may be long: it wraps rather than widen the panel.
    peakApp_ = Labels::wrapping(QString(), TextStyle::caption2, peakLine_);
    Labels::setTextColour(*peakApp_, primary);
    peak->addWidget(peakApp_);
    peakThreshold_ = Labels::plain(QString(), TextStyle::caption2, peakLine_);
    // Aligned to the top for the same reason as the label.
    peak->addWidget(peakThreshold_, 0, Qt::AlignTop);
    peak->addStretch(1);
    peakLine_->setLayout(peak);

    triggers_ = Labels::plain(QString(), TextStyle::caption2, this);
    QLabel* dot = Labels::plain(QStringLiteral("\u00B7"), TextStyle::caption2, this);
    watchedFor_ = Labels::plain(QString(), TextStyle::caption2, this);
    // Starts as the no-trigger symbol, given the caption's line height so that it matches the text
    // beside it.
    symbol_ = new SymbolLabel("checkmark.seal", palette().color(QPalette::WindowText),
                              QFontMetrics(triggers_->font()).height(), this);
    QHBoxLayout* watch = line();
    watch->addWidget(symbol_);
    for (QLabel* label : {triggers_, dot, watchedFor_}) {
        watch->addWidget(label);
    }
    watch->addStretch(1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(peakLine_);
    column->addLayout(watch);

    // Called last, because refill uses every member set above.
    refill(stats, primaryWindowLabel, primaryThreshold, now);
}

void LivenessRow::refill(const LivenessStats& stats, const std::string& primaryWindowLabel,
                         std::uint64_t primaryThreshold, Date now) {
    const LivenessRowModel::Lines lines =
        LivenessRowModel::lines(stats, primaryWindowLabel, primaryThreshold, now);
    // When there is no peak the line hides, and its labels keep their previous text.
    peakLine_->setVisible(lines.peak.has_value());
    if (lines.peak) {
        // The app label was made by Labels::wrapping, so its text goes through setWrappingText.
        Labels::setWrappingText(*peakApp_, qtText(lines.peak->appAndBytes));
        peakThreshold_->setText(qtText(lines.peak->ofThreshold));
    }
    // Each refill passes the symbol again, coloured with the current window-text colour.
    symbol_->setSymbol(lines.symbol, palette().color(QPalette::WindowText));
    triggers_->setText(qtText(lines.triggers));
    watchedFor_->setText(qtText(lines.watchedFor));
}

}  // namespace tollward
