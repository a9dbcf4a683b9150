/*
 * Turns a BudgetStatus and an optional DailyBudgetStatus into the strings, the bar fraction and
 * the tints the budget row shows, without any widget. lines fills every field. It takes the bar's
 * colour from tint, the optional daily line from today, and the run-out date from shortDate. pair
 * writes each byte figure through MenuPresentation::format.
 */
#include "TollwardUI/MenuBar/BudgetRowModel.hpp"

#include <QDateTime>
#include <cmath>

#include "TollwardCore/Foundation/ByteFormatter.hpp"
#include "TollwardCore/Foundation/Numeric.hpp"

namespace tollward::BudgetRowModel {

namespace {

using MenuPresentation::format;

// Both figures are formatted the same way and joined as "used / total".
std::string pair(std::uint64_t first, std::uint64_t second) {
    return format(first) + " / " + format(second);
}

std::optional<Today> today(const std::optional<DailyBudgetStatus>& daily) {
    if (!daily) {
        return std::nullopt;
    }
    Today result{pair(daily->usedTodayBytes, daily->allowanceBytes), std::nullopt,
                 dailyTint(daily)};
    // With an allowance of 0 no pace is set, so the line shows only the figures and the tint.
    if (daily->allowanceBytes > 0) {
        // Only usage strictly above the allowance gives the over-pace phrase. Usage equal to it
        // still shows what remainingTodayBytes returns.
        result.pace = daily->usedTodayBytes > daily->allowanceBytes
                          ? std::string("\u00B7 over today's pace")
                          : "\u00B7 " + format(daily->remainingTodayBytes()) + " left today";
    }
    return result;
}

}  // namespace

Style::Colour tint(const BudgetStatus& status) noexcept {
    // A projected overrun wins over the used share: 30% used that will still run out early is red.
    if (status.willOverrun()) {
        return Style::Colour::red;
    }
    // Checked before usedFraction, so an empty plan is green however much has been used.
    if (status.planBytes == 0) {
        return Style::Colour::green;
    }
    const double fraction = status.usedFraction();
    if (fraction < 0.7) {
        return Style::Colour::green;
    }
    // 0.75 used gives yellow; 0.9 and above give red.
    return fraction < 0.9 ? Style::Colour::yellow : Style::Colour::red;
}

Style::Tint dailyTint(const std::optional<DailyBudgetStatus>& daily) noexcept {
    if (!daily) {
        return std::nullopt;
    }
    if (daily->isOverToday()) {
        return Style::Colour::orange;
    }
    // Within the allowance, 85% and more used gives yellow. Below that there is no tint, and the
    // label keeps its secondary colour.
    if (daily->usedFraction() >= 0.85) {
        return Style::Colour::yellow;
    }
    return std::nullopt;
}

Lines lines(const BudgetStatus& status, const std::optional<DailyBudgetStatus>& daily,
            const QLocale& locale) {
    Lines result;
    result.usedOfPlan = pair(status.usedBytes, status.planBytes);
    result.fraction = status.usedFraction();
    result.tint = tint(status);
    result.remaining = format(status.remainingBytes()) + " left";
    result.reset = std::to_string(status.daysRemaining) + "d to reset";
    if (status.willOverrun()) {
        // Relies on willOverrun meaning that projectedExhaustion holds a date.
        result.runsOut = "runs out " + shortDate(*status.projectedExhaustion, locale);
    }
    result.today = today(daily);
    // Two gaps give "at least — 2 gap(s) couldn't be measured".
    if (status.unmeasuredGaps >= 1) {
        result.gapNote = "at least \u2014 " + std::to_string(status.unmeasuredGaps) +
                         " gap(s) couldn't be measured";
    }
    return result;
}

std::string shortDate(Date date, const QLocale& locale) {
    // The fractional seconds are floored and clamped into int64 before Qt converts them to local
    // time.
    const QDateTime local = QDateTime::fromSecsSinceEpoch(
        Numeric::clampToInt64(std::floor(date.unixTime())), Qt::LocalTime);
    // The locale's own short date tells whether the day comes before the month.
    const QString numeric = locale.dateFormat(QLocale::ShortFormat);
    // A short format "dd/MM/yyyy" has 'd' at 0, before 'M' at 3, giving "5 Mar". "M/d/yy" gives
    // "Mar 5".
    const bool dayFirst = numeric.indexOf(QLatin1Char('d')) < numeric.indexOf(QLatin1Char('M'));
    return locale
        .toString(local.date(), dayFirst ? QStringLiteral("d MMM") : QStringLiteral("MMM d"))
        .toStdString();
}

}  // namespace tollward::BudgetRowModel
