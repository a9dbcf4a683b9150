#pragma once

#include "TollwardCore/Storage/ActionLevel.hpp"
#include "TollwardCore/Warnings/NotificationCapability.hpp"

namespace tollward {

// Keeps the program from acting on its own while it cannot tell the user why.
namespace NotificationGate {

// Enforce becomes ask while no warning can reach the user; every other level stays.
[[nodiscard]] ActionLevel effectiveLevel(ActionLevel level,
                                         const NotificationCapability& capability) noexcept;

}  // namespace NotificationGate

}  // namespace tollward
