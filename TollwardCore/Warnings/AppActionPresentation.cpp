/*
 * Turns an AppActionSummary into English sentences. lines lists every fact that applies, in a
 * fixed order; panelLine keeps only the first fact by its own priority. Snooze and mute ends are
 * compared with now, so an end already past is not mentioned, and they are shown as a time of day
 * through the given Calendar. relative and lastActionLine build the "Last: …" sentence from one
 * history record, and lines places that sentence under the enforcement count.
 */
#include "TollwardCore/Warnings/AppActionPresentation.hpp"

#include <cmath>

#include "TollwardCore/Foundation/Numeric.hpp"
#include "TollwardCore/Warnings/MenuPresentation.hpp"

namespace tollward {

namespace {

using MenuPresentation::format;

// An absent end, or one at or before now, counts as already over.
bool isLater(const std::optional<Date>& end, Date now) {
    return end && *end > now;
}

// A record with no action falls back to the neutral "acted".
std::string actionWord(const std::optional<EnforcementAction>& action) {
    if (!action) {
        return "acted";
    }
    switch (*action) {
        case EnforcementAction::warn:
            return "warned";
        case EnforcementAction::suspend:
            return "paused";
        case EnforcementAction::terminate:
            return "quit it";
        case EnforcementAction::kill:
            return "force-quit it";
    }
    return "acted";
}

// Truncates toward zero, so 119 s with a 60 s unit gives "1 min ago"; the quotient goes through
// clampToInt64 before printing.
std::string wholeUnits(double elapsed, double unit, const char* suffix) {
    return std::to_string(Numeric::clampToInt64(std::trunc(elapsed / unit))) + suffix;
}

}  // namespace

std::vector<std::string> AppActionPresentation::lines(const AppActionSummary& summary, Date now,
                                                      const Calendar& calendar) {
    std::vector<std::string> result;
    if (summary.isSuspended) {
        result.emplace_back("Paused right now \u2014 resumes automatically in about 30 minutes.");
    }
    if (isLater(summary.snoozedUntil, now)) {
        result.push_back("Snoozed until " + calendar.timeOfDay(*summary.snoozedUntil) +
                         " \u2014 rules ignore it until then.");
    }
    if (summary.allowedUntilTransferEnds) {
        result.emplace_back(
            "Allowed until this transfer finishes \u2014 the tollward stops asking until it has "
            "been quiet for two minutes.");
    }
    if (isLater(summary.mutedUntil, now)) {
        result.push_back("You muted it until " + calendar.timeOfDay(*summary.mutedUntil) +
                         ". Its policy is unchanged \u2014 asking resumes tomorrow.");
    }
    // The last-action line is added only when there is at least one enforcement, and it sits
    // directly below the count.
    if (summary.enforcementCount >= 1) {
        std::string line =
            "Auto-enforced " + std::to_string(summary.enforcementCount) + "\u00D7 in the last 6 h";
        if (summary.wastedBytesFloor != 0) {
            line += " \u00B7 \u2265 " + format(summary.wastedBytesFloor) + " across those hits";
        }
        result.push_back(line + ".");
        if (summary.lastRecord) {
            result.push_back(lastActionLine(*summary.lastRecord, now));
        }
    }
    // Kept as a flag because the policy line further down is skipped for an always-block app once
    // this asked line has explained the policy.
    const bool askedLine = summary.askCount >= 1;
    if (askedLine) {
        std::string line =
            "Asked you " + std::to_string(summary.askCount) + "\u00D7 in the last 6 h";
        if (summary.askedBytesFloor != 0) {
            line += " \u00B7 \u2265 " + format(summary.askedBytesFloor) + " across those asks";
        }
        result.push_back(line + ".");
        if (summary.policy == AppPolicy::always) {
            result.emplace_back(
                "It is set to always block on hotspot, so the tollward asks as soon as it moves "
                "more than 256 KB in a minute \u2014 it does not wait for a limit to be crossed.");
        }
    }
    if (summary.loopBreakerActive) {
        result.emplace_back(
            "Loop breaker on: quit/force-quit is downgraded to pause, so restarts stop burning "
            "data and downloads can finish.");
    }
    if (summary.protectedReason) {
        result.push_back("Not enforced \u2014 protected (" + *summary.protectedReason + ").");
    }
    // A never policy is always stated; an always policy is stated only when no asked line covered
    // it; other policies get no line.
    if (summary.policy == AppPolicy::never || (summary.policy == AppPolicy::always && !askedLine)) {
        result.push_back("Your policy for this app: " + std::string(label(summary.policy)) + ".");
    }
    if (summary.isChronic) {
        result.emplace_back(
            "Slow but steady: keeps a high total over the long window without ever spiking.");
    }
    // This fallback keeps the documented promise of a non-empty result.
    if (result.empty()) {
        result.emplace_back("No tollward actions in the last 6 h.");
    }
    return result;
}

// Priority: pause, then transfer allowance, live mute, loop breaker, enforcements, asks, then
// protection. Snooze and the chronic flag never appear here, and unlike lines, the byte floor is
// printed even when it is zero.
std::optional<std::string> AppActionPresentation::panelLine(const AppActionSummary& summary,
                                                            Date now, const Calendar& calendar) {
    if (summary.isSuspended) {
        return "Paused by the tollward \u2014 auto-resumes in ~30 min.";
    }
    if (summary.allowedUntilTransferEnds) {
        return "Allowed until this transfer finishes.";
    }
    if (isLater(summary.mutedUntil, now)) {
        return "Muted until " + calendar.timeOfDay(*summary.mutedUntil) + ".";
    }
    if (summary.loopBreakerActive) {
        return "Repeat offender: force-quit is downgraded to pause.";
    }
    if (summary.enforcementCount >= 1) {
        return "Auto-enforced " + std::to_string(summary.enforcementCount) +
               "\u00D7 in the last 6 h \u00B7 \u2265 " + format(summary.wastedBytesFloor) + ".";
    }
    if (summary.askCount >= 1) {
        return "Asked you " + std::to_string(summary.askCount) +
               "\u00D7 in the last 6 h \u00B7 \u2265 " + format(summary.askedBytesFloor) + ".";
    }
    if (summary.protectedReason) {
        return "Protected (" + *summary.protectedReason + ") \u2014 warned, never enforced.";
    }
    return std::nullopt;
}

// elapsed is now minus date, so a date in the future gives a negative value, which is below 90 and
// reads "just now".
std::string AppActionPresentation::relative(Date date, Date now) {
    const double elapsed = now.secondsSince(date);
    // NaN fails every comparison, so without this check it would fall through to the days branch.
    if (std::isnan(elapsed) || elapsed < 90) {
        return "just now";
    }
    if (elapsed < 3600) {
        return wholeUnits(elapsed, 60, " min ago");
    }
    // Hours run up to 48 h: 30 h reads "30 h ago", while 50 h (180000 s) reads "2 d ago".
    if (elapsed < 172'800) {
        return wholeUnits(elapsed, 3600, " h ago");
    }
    return wholeUnits(elapsed, 86'400, " d ago");
}

std::string AppActionPresentation::lastActionLine(const EnforcementHistory::Record& record,
                                                  Date now) {
    std::string line = "Last: " + actionWord(record.action) + " " + relative(record.at, now);
    // The bytes and the rule are printed together, and only when the record names its rule.
    if (record.ruleLabel) {
        line += " after " + format(record.bytes) + " in " + *record.ruleLabel;
    }
    // An absent loop-breaker flag counts as false.
    if (record.loopBreaker.value_or(false)) {
        line += " (downgraded by loop breaker)";
    }
    return line + ".";
}

}  // namespace tollward
