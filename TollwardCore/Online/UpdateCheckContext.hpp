#pragma once

#include <string>

#include "TollwardCore/Online/UpdateChecker.hpp"

namespace tollward {

// What the application hands the engine when the update check is on: the checker for the
// running version, that version's text unchanged and the system's version.
struct UpdateCheckContext {
    UpdateChecker checker;
    std::string currentVersion;
    std::string systemVersion;
};

}  // namespace tollward
