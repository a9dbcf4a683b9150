#pragma once

#include "TollwardCore/Foundation/Clock.hpp"

namespace tollward {

// The wall clock.
class SystemClock final : public Clock {
public:
    [[nodiscard]] Date now() const override;
};

}  // namespace tollward
