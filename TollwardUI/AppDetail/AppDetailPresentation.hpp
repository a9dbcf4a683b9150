#pragma once

#include <string>
#include <string_view>

#include "TollwardCore/Catalog/AppExplanation.hpp"
#include "TollwardCore/Storage/UpdateCheckConsent.hpp"
#include "TollwardCore/Warnings/AppActionSummary.hpp"
#include "TollwardUI/Kit/Style.hpp"

// The app detail sheet's texts and which of its parts show. Plain functions without Qt widgets.
namespace tollward::AppDetailPresentation {

// What the sheet says about who the app is.
enum class Identity {
    known,           // the catalog or an online answer describes it
    unknown,         // nothing describes it and no lookup can be offered
    lookingUp,       // a lookup of it is running
    askingConsent,   // the lookup consent question shows
    offeringLookup,  // "Explain online…", with the last failure under it when there is one
};

[[nodiscard]] Identity identity(bool described, bool canRequestLookup, bool lookupRunning,
                                bool askingConsent) noexcept;

// A lookup starts at once only once the user allowed lookups; a user who declined is asked
// again.
[[nodiscard]] bool asksBeforeLookup(UpdateCheckConsent consent) noexcept;

[[nodiscard]] std::string_view categoryLabel(AppExplanation::Category category) noexcept;
// The category's label and, when known (not empty), the vendor, joined by " · ".
[[nodiscard]] std::string subtitle(const AppExplanation& explanation);
[[nodiscard]] Style::Colour adviceColour(AppExplanation::LimitAdvice advice) noexcept;
// Where the description came from and whether a person reviewed it.
[[nodiscard]] std::string_view provenanceLine(const AppExplanation& explanation) noexcept;

// The footer's buttons that end a hold: a mute and an allowance until the transfer ends.
struct PauseControls {
    bool askAgain = false;
    bool stopAllowing = false;

    [[nodiscard]] bool any() const noexcept { return askAgain || stopAllowing; }
    bool operator==(const PauseControls&) const = default;
};

[[nodiscard]] PauseControls pauseControls(const AppActionSummary& summary) noexcept;

}  // namespace tollward::AppDetailPresentation
