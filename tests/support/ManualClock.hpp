#pragma once

#include "TollwardCore/Foundation/Clock.hpp"

namespace tollward::testing {

// A clock that stands still until the test moves it.
class ManualClock final : public Clock {
public:
    explicit ManualClock(Date start = Date(0)) : now_(start) {}

    [[nodiscard]] Date now() const override { return now_; }
    void set(Date date) { now_ = date; }
    void advance(double seconds) { now_ = now_.adding(seconds); }

private:
    Date now_;
};

}  // namespace tollward::testing
