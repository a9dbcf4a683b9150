#pragma once

#include "TollwardCore/Storage/UpdateCheckConsent.hpp"

// Whether an online lookup may start.
namespace tollward::ExplainPolicy {

// Only with consent, and only for a name that the built-in catalog does not describe, that has
// no cached answer and is not being looked up already.
[[nodiscard]] constexpr bool shouldFetch(UpdateCheckConsent consent, bool hasPackEntry,
                                         bool hasCachedAnswer, bool inFlight) noexcept {
    return consent == UpdateCheckConsent::granted && !hasPackEntry && !hasCachedAnswer && !inFlight;
}

}  // namespace tollward::ExplainPolicy
