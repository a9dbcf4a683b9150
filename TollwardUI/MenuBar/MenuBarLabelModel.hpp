#pragma once

#include <optional>
#include <string>

#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardCore/Foundation/Date.hpp"
#include "TollwardCore/Storage/BudgetStatus.hpp"
#include "TollwardCore/Warnings/AlertBadge.hpp"
#include "TollwardCore/Warnings/MenuPresentation.hpp"

// What the menu-bar item shows for the engine's state, decided without any widget.
namespace tollward::MenuBarLabelModel {

// The engine's state gathered into the menu-bar presentation at `now`.
[[nodiscard]] MenuPresentation::MenuBar menuBar(const TollwardEngine& engine, Date now);

// The used share of the plan, capped at 1 and 0 for an empty plan; absent without a budget.
[[nodiscard]] std::optional<double> budgetFraction(const std::optional<BudgetStatus>& status);

// The title when it is short enough to paint onto the icon: a percentage or a count. Other
// titles ("off", the dash, an alert's app and bytes) are left to the tooltip.
[[nodiscard]] std::optional<std::string> shortTitle(const MenuPresentation::MenuBar& bar);

// A tray icon carries no text, so its tooltip holds the title, under the program's name.
[[nodiscard]] std::string toolTip(const MenuPresentation::MenuBar& bar);

// How long the alert still takes over the title; absent when it does not (any more).
[[nodiscard]] std::optional<double> alertSecondsLeft(
    const std::optional<MenuPresentation::AlertBadge>& alert, Date now) noexcept;

}  // namespace tollward::MenuBarLabelModel
