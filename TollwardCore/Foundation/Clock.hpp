#pragma once

#include "TollwardCore/Foundation/Date.hpp"

namespace tollward {

// The source of "now" for whoever keeps time; pure decisions take the date as an argument.
class Clock {
public:
    virtual ~Clock() = default;
    [[nodiscard]] virtual Date now() const = 0;
};

}  // namespace tollward
