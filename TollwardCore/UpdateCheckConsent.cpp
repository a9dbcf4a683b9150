/*
 * Maps each consent to its stored string with a switch. Parsing tries each value in
 * allUpdateCheckConsents, so a consent left out of that array could be written but never read
 * back.
 */
#include "TollwardCore/UpdateCheckConsent.hpp"

namespace tollward {

std::string_view rawValue(UpdateCheckConsent consent) noexcept {
    switch (consent) {
        case UpdateCheckConsent::unasked:
            return "unasked";
        case UpdateCheckConsent::granted:
            return "granted";
        case UpdateCheckConsent::denied:
            return "denied";
    }
    return "unasked";
}

std::optional<UpdateCheckConsent> updateCheckConsentFromRawValue(std::string_view raw) noexcept {
    for (const UpdateCheckConsent consent : allUpdateCheckConsents) {
        if (rawValue(consent) == raw) {
            return consent;
        }
    }
    return std::nullopt;
}

}  // namespace tollward
