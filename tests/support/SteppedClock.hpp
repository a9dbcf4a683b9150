#pragma once

#include "TollwardCore/Foundation/Clock.hpp"
#include "tests/support/ManualExecutor.hpp"

namespace tollward::testing {

// A clock that moves with a manual executor's virtual time, so a timer that fires at 5 s sees
// the clock 5 s on. `shift` moves the clock alone, as a user setting the system clock would.
class SteppedClock final : public Clock {
public:
    SteppedClock(const ManualExecutor& executor, Date start) : executor_(executor), start_(start) {}

    [[nodiscard]] Date now() const override { return start_.adding(executor_.awakeSeconds()); }
    void shift(double seconds) { start_ = start_.adding(seconds); }

private:
    const ManualExecutor& executor_;
    Date start_;
};

}  // namespace tollward::testing
