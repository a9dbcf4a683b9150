/*
 * Pure functions that turn engine data into the app detail sheet's texts, colours and visibility
 * choices, with no widgets involved. The view calls identity and pauseControls on each refill, and
 * the label functions when an explanation exists.
 */
#include "TollwardUI/AppDetail/AppDetailPresentation.hpp"

namespace tollward::AppDetailPresentation {

// Checks run in a fixed order, so the earlier ones win: a described app is known even while a
// lookup is running, and a running lookup hides the consent question even when askingConsent is
// set.
Identity identity(bool described, bool canRequestLookup, bool lookupRunning,
                  bool askingConsent) noexcept {
    if (described) {
        return Identity::known;
    }
    if (!canRequestLookup) {
        return Identity::unknown;
    }
    if (lookupRunning) {
        return Identity::lookingUp;
    }
    return askingConsent ? Identity::askingConsent : Identity::offeringLookup;
}

// Any consent value other than granted, including a refusal, leads to the question first.
bool asksBeforeLookup(UpdateCheckConsent consent) noexcept {
    return consent != UpdateCheckConsent::granted;
}

// The return after the switch covers values outside the listed enumerators and gives "Other".
std::string_view categoryLabel(AppExplanation::Category category) noexcept {
    using Category = AppExplanation::Category;
    switch (category) {
        case Category::browser:
            return "Browser";
        case Category::messaging:
            return "Messaging";
        case Category::media:
            return "Media";
        case Category::cloudSync:
            return "Cloud sync";
        case Category::updater:
            return "Updater";
        case Category::devTool:
            return "Developer tool";
        case Category::system:
            return "System";
        case Category::security:
            return "Security";
        case Category::vpnProxy:
            return "VPN / proxy";
        case Category::game:
            return "Games";
        case Category::productivity:
            return "Productivity";
        case Category::ai:
            return "AI";
        case Category::other:
            return "Other";
    }
    return "Other";
}

// Example: category messaging with vendor "<vendor>" gives "Messaging · <vendor>"; with no vendor
// or an empty one it gives just "Messaging".
std::string subtitle(const AppExplanation& explanation) {
    std::string text(categoryLabel(explanation.category));
    // An answer that names no vendor in an empty text names none.
    if (explanation.vendor && !explanation.vendor->empty()) {
        text += " \u00B7 ";
        text += *explanation.vendor;
    }
    return text;
}

Style::Colour adviceColour(AppExplanation::LimitAdvice advice) noexcept {
    switch (advice) {
        case AppExplanation::LimitAdvice::safe:
            return Style::Colour::green;
        case AppExplanation::LimitAdvice::caution:
            return Style::Colour::yellow;
        case AppExplanation::LimitAdvice::avoid:
            return Style::Colour::red;
    }
    // Reached only for a value outside the three enumerators; such a value shows as caution.
    return Style::Colour::yellow;
}

// The source is checked first, so an online answer always gets the online line, whatever its
// confidence.
std::string_view provenanceLine(const AppExplanation& explanation) noexcept {
    if (explanation.source == AppExplanation::Source::cloud) {
        return "Looked up online \u00B7 AI-written, not human-reviewed.";
    }
    if (explanation.confidence == AppExplanation::Confidence::generated) {
        return "From the built-in knowledge pack \u00B7 AI-written, not yet human-reviewed.";
    }
    return "From the built-in knowledge pack.";
}

// askAgain follows whether a mute end time is set; stopAllowing mirrors allowedUntilTransferEnds
// directly.
PauseControls pauseControls(const AppActionSummary& summary) noexcept {
    return {summary.mutedUntil.has_value(), summary.allowedUntilTransferEnds};
}

}  // namespace tollward::AppDetailPresentation
