/*
 * Maps each edition to its stored text and display name, and decides per edition whether stepping
 * in and system commands are allowed and which actions are offered.
 */
#include "TollwardCore/Engine/AppEdition.hpp"

#include "TollwardCore/Foundation/RawValueTable.hpp"

namespace tollward::AppEditions {

namespace {

// The stored texts; the lookups in both directions read only this table.
constexpr RawValueTable<AppEdition, 2> editionRawValues{{
    {AppEdition::pro, "pro"},
    {AppEdition::appStore, "appStore"},
}};
// Fails the build when isCompleteRawValueTable rejects the table against allAppEditions.
static_assert(isCompleteRawValueTable(editionRawValues, allAppEditions));

// Menu order for the full edition. The returned spans point at these static arrays, so they stay
// valid.
constexpr std::array<EnforcementAction, 4> proActions{
    EnforcementAction::warn, EnforcementAction::suspend, EnforcementAction::terminate,
    EnforcementAction::kill};
constexpr std::array<EnforcementAction, 1> warnOnly{EnforcementAction::warn};

}  // namespace

std::string_view rawValue(AppEdition edition) noexcept {
    return rawValueIn(editionRawValues, edition);
}

std::optional<AppEdition> fromRawValue(std::string_view raw) noexcept {
    return valueForRawIn(editionRawValues, raw);
}

std::string_view displayName(AppEdition edition) noexcept {
    // Any edition other than pro gets the plain name.
    return edition == AppEdition::pro ? "Tollward Pro" : "Tollward";
}

bool allowsEnforcement(AppEdition edition) noexcept {
    return edition == AppEdition::pro;
}

bool allowsSystemCommands(AppEdition edition) noexcept {
    // Follows allowsEnforcement, so the two permissions always agree.
    return allowsEnforcement(edition);
}

std::span<const EnforcementAction> availableActions(AppEdition edition) noexcept {
    if (edition == AppEdition::pro) {
        return proActions;
    }
    // Editions other than pro may only warn.
    return warnOnly;
}

}  // namespace tollward::AppEditions
