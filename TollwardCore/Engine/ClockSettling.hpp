#pragma once

#include <optional>

#include "TollwardCore/Foundation/Date.hpp"

// The first minutes of a run are the clock's settling time: a clock that is wrong at boot (a
// hardware clock kept in local time, say) is commonly set right by network time soon after.
// Until then what the last run kept is carried over as it was stamped; once settled, what of it
// still lies later than the clock is read as a clock set back between the runs.
namespace tollward::ClockSettling {

// Time awake after the start, judged by that time alone, so that a run behaves alike on every
// machine.
inline constexpr double seconds = 300.0;

// How far what the last run kept moves back so that its latest time, `latest`, lies no later
// than this run's start on the clock as it reads `now`, `awake` seconds into the run: the last
// run ended before this one began. 0 when it already does or nothing was kept.
[[nodiscard]] double stepBack(std::optional<Date> latest, Date now, double awake) noexcept;

}  // namespace tollward::ClockSettling
