#pragma once

#include <vector>

#include "TollwardCore/Engine/EngineDependencies.hpp"
#include "TollwardCore/Warnings/NotificationPlan.hpp"

namespace tollward::testing {

// The engine's warning sink in tests: keeps every plan it is handed, in order.
class RecordingNotifier {
public:
    // The sink to hand the engine; it must not outlive this object.
    [[nodiscard]] EngineDependencies::Notifier sink() {
        return [this](const NotificationPlan& plan) { plans_.push_back(plan); };
    }

    [[nodiscard]] const std::vector<NotificationPlan>& plans() const noexcept { return plans_; }

private:
    std::vector<NotificationPlan> plans_;
};

}  // namespace tollward::testing
