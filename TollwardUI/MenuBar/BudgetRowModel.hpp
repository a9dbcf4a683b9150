#pragma once

#include <QLocale>
#include <optional>
#include <string>

#include "TollwardCore/Foundation/Date.hpp"
#include "TollwardCore/Storage/BudgetStatus.hpp"
#include "TollwardCore/Storage/DailyBudgetStatus.hpp"
#include "TollwardUI/Kit/Style.hpp"

// What the budget row shows for a cycle status and today's allowance, decided without any
// widget. Every byte figure goes through the program's byte formatter.
namespace tollward::BudgetRowModel {

struct Today {
    std::string figures;              // "<used today> / <allowance>"
    std::optional<std::string> pace;  // absent with an allowance of 0
    Style::Tint tint;

    bool operator==(const Today&) const = default;
};

struct Lines {
    std::string usedOfPlan;  // "<used> / <plan>"
    double fraction = 0.0;   // of the bar, 0...1
    Style::Colour tint = Style::Colour::green;
    std::string remaining;               // "<remaining> left"
    std::string reset;                   // "<n>d to reset"
    std::optional<std::string> runsOut;  // "runs out <date>" while the plan will run out early
    std::optional<Today> today;
    std::optional<std::string> gapNote;

    bool operator==(const Lines&) const = default;
};

inline constexpr std::string_view title = "This month";

// Red when the plan will run out before the cycle ends; otherwise by the used share: green
// below 0.7, yellow below 0.9, red from 0.9 (and over the plan). An empty plan is green.
[[nodiscard]] Style::Colour tint(const BudgetStatus& status) noexcept;
// Orange over today's allowance, yellow from 0.85 of it, else the secondary colour.
[[nodiscard]] Style::Tint dailyTint(const std::optional<DailyBudgetStatus>& daily) noexcept;

// `locale` names the month of the date the plan runs out.
[[nodiscard]] Lines lines(const BudgetStatus& status, const std::optional<DailyBudgetStatus>& daily,
                          const QLocale& locale);

// The day of the month and the abbreviated month, in local time and in the locale's order.
[[nodiscard]] std::string shortDate(Date date, const QLocale& locale);

}  // namespace tollward::BudgetRowModel
