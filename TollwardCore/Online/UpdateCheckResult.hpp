#pragma once

#include <optional>

#include "TollwardCore/Foundation/Date.hpp"
#include "TollwardCore/Online/UpdateCheckOutcome.hpp"

namespace tollward {

// What a check found, and when it was made; no time means no check was made.
struct UpdateCheckResult {
    UpdateCheckOutcome outcome = UpdateCheckOutcome::upToDate();
    std::optional<Date> checkedAt;

    // No check was due.
    [[nodiscard]] static UpdateCheckResult skipped() { return {}; }

    bool operator==(const UpdateCheckResult&) const = default;
};

}  // namespace tollward
