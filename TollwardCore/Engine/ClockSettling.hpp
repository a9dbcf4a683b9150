#pragma once

#include <optional>

#include "TollwardCore/Foundation/Date.hpp"

// The first minutes of a run are the clock's settling time: a clock that is wrong at boot (a
// hardware clock kept in local time, say) is commonly set right by network time soon after.
// Until then what the last run kept is carried over as it was stamped; once settled, what of it
// lies later than this run's start was stamped by a clock set back since; what lies no later may
// be the last run's own, stamped by the clock this run still has, and stays.
namespace tollward::ClockSettling {

// Time awake after the start, judged by that time alone, so that a run behaves alike on every
// machine.
inline constexpr double seconds = 300.0;

// How far what the last run kept later than this run's start on the settled clock, `start`,
// moves back so that its latest time, `latest`, lies at the start: the last run ended before
// this one began. 0 when it lies no later or nothing was kept.
[[nodiscard]] double stepBack(std::optional<Date> latest, Date start) noexcept;

}  // namespace tollward::ClockSettling
