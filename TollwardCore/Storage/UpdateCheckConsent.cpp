/*
 * Maps each consent to its stored string and back through one table. The static_assert fails the
 * build when any consent listed in allUpdateCheckConsents lacks an entry, so both directions cover
 * every value.
 */
#include "TollwardCore/Storage/UpdateCheckConsent.hpp"

#include "TollwardCore/Foundation/RawValueTable.hpp"

namespace tollward {

namespace {

constexpr RawValueTable<UpdateCheckConsent, 3> updateCheckConsentRawValues{{
    {UpdateCheckConsent::unasked, "unasked"},
    {UpdateCheckConsent::granted, "granted"},
    {UpdateCheckConsent::denied, "denied"},
}};
static_assert(isCompleteRawValueTable(updateCheckConsentRawValues, allUpdateCheckConsents));

}  // namespace

std::string_view rawValue(UpdateCheckConsent consent) noexcept {
    return rawValueIn(updateCheckConsentRawValues, consent);
}

std::optional<UpdateCheckConsent> updateCheckConsentFromRawValue(std::string_view raw) noexcept {
    return valueForRawIn(updateCheckConsentRawValues, raw);
}

}  // namespace tollward
