#pragma once

#include <QString>
#include <string>

#include "TollwardCore/Engine/TollwardEngine.hpp"

// The plan-size and billing-day fields that the plan tab and onboarding share: what they show
// and what a typed entry writes into the profile they stand for.
namespace tollward {
class EntryField;
}

namespace tollward::PlanFields {

[[nodiscard]] QString planSizeText(const PlanProfile& profile);
[[nodiscard]] QString cycleDayText(const PlanProfile& profile);

// Shows the profile in the two fields. A different profile than `boundID` (which follows it)
// replaces what they hold; the same one refills only what the user is not editing.
void refill(const PlanProfile& profile, std::string& boundID, EntryField& planSize,
            EntryField& cycleDay);

// Writes the typed plan size into the profile when it is an acceptable size that differs from
// the stored one; a size that is not finite, negative or beyond the largest plan is refused.
bool commitPlanSize(TollwardEngine& engine, const std::string& profileID, const QString& text);
// Writes the typed day, as typed, when it is a whole number that differs from the stored one.
bool commitCycleDay(TollwardEngine& engine, const std::string& profileID, const QString& text);

}  // namespace tollward::PlanFields
