/*
 * Turns the active profile's plan size and billing day into field text, and turns typed field text
 * back into profile edits through ProfileEdits. refill ties the two fields to a profile by its id.
 * The commit functions parse the locale text, compare it with the stored value and write only a
 * real change, returning whether an edit was made.
 */
#include "TollwardUI/Settings/PlanFields.hpp"

#include "TollwardUI/Kit/EntryField.hpp"
#include "TollwardUI/Kit/LocaleNumbers.hpp"
#include "TollwardUI/Settings/PlanPresentation.hpp"
#include "TollwardUI/Settings/ProfileEdits.hpp"

namespace tollward::PlanFields {

QString planSizeText(const PlanProfile& profile) {
    return LocaleNumbers::decimalText(profile.planGB);
}

QString cycleDayText(const PlanProfile& profile) {
    return LocaleNumbers::integerText(profile.billingCycleStartDay);
}

void refill(const PlanProfile& profile, std::string& boundID, EntryField& planSize,
            EntryField& cycleDay) {
    // Profiles are compared by id, not by value: a switch to another profile replaces both fields,
    // while a refresh of the same profile only fills them.
    if (profile.id != boundID) {
        boundID = profile.id;
        planSize.replace(planSizeText(profile));
        cycleDay.replace(cycleDayText(profile));
    } else {
        planSize.fill(planSizeText(profile));
        cycleDay.fill(cycleDayText(profile));
    }
}

bool commitPlanSize(TollwardEngine& engine, const std::string& profileID, const QString& text) {
    const auto typed = LocaleNumbers::parseDecimal(text);
    const PlanProfile* stored = ProfileEdits::findProfile(engine.settings(), profileID);
    // Refuses, and returns false for, unparsable text, a size outside acceptsPlanGB, an id no
    // longer in the settings and an unchanged size, so committing the stored text again writes
    // nothing.
    if (!typed || !PlanPresentation::acceptsPlanGB(*typed) || stored == nullptr ||
        stored->planGB == *typed) {
        return false;
    }
    // -0.0 passes acceptsPlanGB because -0.0 >= 0.0; adding 0.0 turns it into +0.0.
    const double planGB = *typed + 0.0;  // no negative zero in the file
    return ProfileEdits::editProfile(engine, profileID,
                                     [planGB](PlanProfile& profile) { profile.planGB = planGB; });
}

bool commitCycleDay(TollwardEngine& engine, const std::string& profileID, const QString& text) {
    const auto typed = LocaleNumbers::parseInteger(text);
    const PlanProfile* stored = ProfileEdits::findProfile(engine.settings(), profileID);
    // No range check on the day here: any whole number that differs from the stored one is
    // written.
    if (!typed || stored == nullptr || stored->billingCycleStartDay == *typed) {
        return false;
    }
    return ProfileEdits::editProfile(engine, profileID, [day = *typed](PlanProfile& profile) {
        profile.billingCycleStartDay = day;
    });
}

}  // namespace tollward::PlanFields
