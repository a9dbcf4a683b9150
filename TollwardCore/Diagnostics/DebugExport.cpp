/*
 * Renders a debug snapshot as plain text lines: a header, the setup facts, sampling, process and
 * notification rows, then the state files with a total. Each row begins with a label passed
 * through Graphemes::fitted at an 11-column width, so values line up; file names get 30 columns.
 * Text from outside goes through Utf8::singleLine, and the state directory path is shortened by
 * redactHome before it is shown.
 */
#include "TollwardCore/Diagnostics/DebugExport.hpp"

#include <vector>

#include "TollwardCore/Diagnostics/StateDirectoryReport.hpp"
#include "TollwardCore/Foundation/ByteFormatter.hpp"
#include "TollwardCore/Foundation/DecimalText.hpp"
#include "TollwardCore/Foundation/Graphemes.hpp"
#include "TollwardCore/Foundation/Iso8601.hpp"
#include "TollwardCore/Foundation/Utf8.hpp"
#include "TollwardCore/Platform/OperatingSystem.hpp"

namespace tollward::DebugExport {
namespace {

// Label column width handed to Graphemes::fitted; the labels used here, such as "state dir", are
// all shorter than this.
constexpr std::size_t labelWidth = 11;
constexpr std::size_t fileNameWidth = 30;
// Shown for any missing value, such as no last sampling duration or a modified time that cannot be
// formatted.
constexpr std::string_view absent = "—";

std::string label(std::string_view name) {
    return Graphemes::fitted(name, labelWidth);
}

std::string flag(bool value) {
    return value ? "true" : "false";
}

// When the presented edition differs from the compiled one, both are shown and marked, e.g.
// "<compiled> → rendered as <rendered> (FAKED)".
std::string editionText(const DebugSnapshot& snapshot) {
    const std::string compiled(AppEditions::rawValue(snapshot.compiledEdition));
    if (snapshot.compiledEdition == snapshot.renderedEdition) {
        return compiled;
    }
    return compiled + " → rendered as " +
           std::string(AppEditions::rawValue(snapshot.renderedEdition)) + " (FAKED)";
}

// An isolation without a reason is the real state directory, which the text reports as having
// writes disabled.
std::string describe(const DebugStateTollward::Isolation& isolation) {
    const auto reason = isolation.reason();
    if (!reason) {
        return "REAL STATE · writes disabled";
    }
    return "ISOLATED · " + std::string(DebugStateTollward::Isolation::rawValue(*reason));
}

std::string timestamp(const std::optional<Date>& date) {
    if (!date) {
        return std::string(absent);
    }
    // A date that Iso8601::format cannot render also shows as the dash rather than as an empty
    // field.
    return Iso8601::format(*date).value_or(std::string(absent));
}

// Only temporary and unknown files carry a warning marker; known, profile budget and log files
// show none.
std::string marker(StateFileKind kind) {
    switch (kind) {
        case StateFileKind::temporary:
            return "  ⚠ leftover";
        case StateFileKind::unknown:
            return "  ⚠ unknown";
        case StateFileKind::known:
        case StateFileKind::profileBudget:
        case StateFileKind::log:
            return "";
    }
    return "";
}

// Durations print with two decimals and an "s" suffix. skipRate is a fraction, so it is multiplied
// by 100 and printed with one decimal as a percentage.
std::string samplingRow(const SamplingDiagnostics& sampling) {
    const std::string last = sampling.lastDurationSeconds
                                 ? DecimalText::fixed(*sampling.lastDurationSeconds, 2) + "s"
                                 : std::string(absent);
    return label("sampling") + "last " + last + " · max " +
           DecimalText::fixed(sampling.maxDurationSeconds, 2) + "s · completed " +
           std::to_string(sampling.completedTicks) + " · skipped " +
           std::to_string(sampling.skippedTicks) + " (" +
           DecimalText::fixed(sampling.skipRate() * 100.0, 1) + "%)";
}

// Missing metrics show as unavailable, naming the status file, rather than as zeros.
std::string processRow(const std::optional<ProcessMetrics>& process) {
    if (!process) {
        return label("process") + "unavailable (/proc/self/status unreadable)";
    }
    return label("process") + "resident " + MenuPresentation::format(process->residentBytes) +
           " · footprint " + MenuPresentation::format(process->footprintBytes) + " · threads " +
           std::to_string(process->threadCount);
}

std::string fileRow(const StateFileEntry& entry) {
    return "  " + Graphemes::fitted(Utf8::singleLine(entry.name), fileNameWidth) +
           MenuPresentation::format(entry.byteCount) + " · " + timestamp(entry.modifiedAt) +
           marker(entry.kind);
}

// The separator goes before every line but the first, so there is no trailing newline, and an
// empty list gives "".
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text += i == 0 ? "" : "\n";
        text += lines[i];
    }
    return text;
}

}  // namespace

// Blank strings in the list become empty lines between sections. The verdict row uses an empty
// label so it lines up under the sampling row.
std::string text(const DebugSnapshot& snapshot, std::string_view home) {
    std::vector<std::string> lines{
        "# Tollward debug snapshot",
        "# This snapshot contains no app names, no network addresses and no per-app traffic.",
        "",
        label("app") + Utf8::singleLine(snapshot.version) + " · edition " + editionText(snapshot),
        label("system") + std::string(OperatingSystem::name) + " " +
            Utf8::singleLine(snapshot.osVersion),
        label("state dir") + Utf8::singleLine(redactHome(snapshot.stateDirectoryPath, home)) +
            "  [" + describe(snapshot.isolation) + "]",
        label("tollward") + (snapshot.isRunning ? "running" : "stopped") + " · " +
            (snapshot.isMetered ? "metered" : "not metered") + " · interval " +
            DecimalText::fixed(snapshot.sampleInterval, 1) + "s",
        "",
        samplingRow(snapshot.sampling),
        label("") + "verdict " +
            std::string(
                SamplingDiagnostics::name(snapshot.sampling.verdict(snapshot.sampleInterval))),
        processRow(snapshot.process),
        label("notify") + "authorized=" + flag(snapshot.notifications.authorized) +
            " alerts=" + flag(snapshot.notifications.alertsEnabled) +
            " canNotify=" + flag(snapshot.notifications.canNotify()),
        "",
        "state files",
    };
    // With no files, a single "(empty)" line replaces both the listing and the total.
    if (snapshot.files.empty()) {
        lines.emplace_back("  (empty)");
    } else {
        for (const auto& entry : snapshot.files) {
            lines.push_back(fileRow(entry));
        }
        // The total is taken over the same entries listed above.
        lines.push_back("  total " +
                        MenuPresentation::format(StateDirectoryReport::totalBytes(snapshot.files)));
    }
    return joined(lines);
}

// Trailing slashes are stripped first, so a home of "/" becomes empty and leaves the path
// unchanged. Example: home "/home/u/" and path "/home/u/.local/x" give "~/.local/x".
std::string redactHome(std::string_view path, std::string_view home) {
    while (!home.empty() && home.back() == '/') {
        home.remove_suffix(1);
    }
    if (home.empty()) {
        return std::string(path);
    }
    if (path == home) {
        return "~";
    }
    // Requiring "/" right after the home keeps "/home/u2" from being read as "/home/u" followed by
    // "2".
    if (path.starts_with(home) && path.substr(home.size()).starts_with('/')) {
        std::string shortened = "~";
        shortened += path.substr(home.size());
        return shortened;
    }
    return std::string(path);
}

}  // namespace tollward::DebugExport
