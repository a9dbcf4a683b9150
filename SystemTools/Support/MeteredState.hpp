#pragma once

#include <optional>
#include <string>

namespace tollward::tools::MeteredState {

// Whether NetworkManager counts the interface's connection as metered (known or guessed), asked
// over the system D-Bus without starting the service. Nothing when no bus or no NetworkManager
// answers within a second, or it does not manage the interface.
[[nodiscard]] std::optional<bool> ofInterface(const std::string& interface);

}  // namespace tollward::tools::MeteredState
