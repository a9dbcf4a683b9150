/*
 * Checks the plain-text debug report that DebugExport::text builds from a DebugSnapshot, and the
 * home-directory redaction it relies on. The fixed snapshot from snapshot() is rendered once and
 * compared byte for byte with a stored fixture. Each row case then changes one field of a fresh
 * copy and checks a single line of the split output. redactHome is checked on its own against a
 * table of paths and home directories.
 */
#include "TollwardCore/Diagnostics/DebugExport.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace tollward {
namespace {

using Isolation = DebugStateTollward::Isolation;

constexpr double mayFirst = 1714555800.0;  // 2024-05-01T09:30:00Z

// Reads in binary so the comparison with the rendered text is byte-exact; if the fixture cannot be
// opened, nothing is inserted and an empty string comes back, so the test fails on the comparison
// rather than crashing.
std::string fixture(const char* name) {
    std::ifstream file(std::string(TOLLWARD_TEST_FIXTURES) + "/diagnostics/" + name,
                       std::ios::binary);
    std::stringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

// Three completed ticks (1.2s, 0.3s, 0.42s) and one skipped tick give the sampling row a maximum,
// a last tick and counts. The file list mixes several kinds, one missing modification time, a name
// with a newline and control bytes, and sizes from zero bytes up to 1200 MiB, so the formatting of
// each row is exercised.
DebugSnapshot snapshot() {
    SamplingDiagnostics sampling;
    sampling.recordCompleted(1.2, Date(0));
    sampling.recordCompleted(0.3, Date(5));
    sampling.recordSkipped(Date(6));
    sampling.recordCompleted(0.42, Date(10));
    return DebugSnapshot{
        .compiledEdition = AppEdition::pro,
        .renderedEdition = AppEdition::pro,
        .version = "1.4.0 (212)",
        .osVersion = "6.1.0",
        .stateDirectoryPath = "/home/ann/.local/share/Tollward",
        .isolation = Isolation::realState(),
        .files =
            {
                {".hidden", 0, Date::fromUnixTime(mayFirst), StateFileKind::unknown},
                {"Tollward.lock", 0, Date::fromUnixTime(mayFirst), StateFileKind::known},
                {"budget-0D6B2C3E-8F1A-4B5C-9D7E-1F2A3B4C5D6E.json", 2048,
                 Date::fromUnixTime(mayFirst + 0.75), StateFileKind::profileBudget},
                {"budget.json", 1536, Date::fromUnixTime(mayFirst + 12), StateFileKind::known},
                {"café\n☕ \x1B[2J\xFF.json", 10, Date::fromUnixTime(mayFirst),
                 StateFileKind::unknown},
                {"ledger.json", 3 * 1024 * 1024 + 300 * 1024, Date::fromUnixTime(mayFirst + 60),
                 StateFileKind::known},
                {"notifications.log", 512, std::nullopt, StateFileKind::log},
                {"settings.json.rejected", 700, Date::fromUnixTime(mayFirst),
                 StateFileKind::unknown},
                {"settings.json.tmp", 690, Date::fromUnixTime(mayFirst), StateFileKind::temporary},
                {"流量记录.json", 1200ull * 1024 * 1024, Date::fromUnixTime(mayFirst + 86400),
                 StateFileKind::unknown},
            },
        .isRunning = true,
        .isMetered = true,
        .sampleInterval = 5.0,
        .sampling = sampling,
        .process = ProcessMetrics{20u * 1024 * 1024, 8u * 1024 * 1024, 7},
        .notifications = {.authorized = true,
                          .alertsEnabled = false,
                          .inAppChannelAvailable = true},
    };
}

// Splits on newline and keeps empty pieces; the text after the last newline is always appended, so
// "a\n" gives {"a", ""} and an empty string gives one empty line.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        result.push_back(text.substr(start, end - start));
    }
    result.push_back(text.substr(start));
    return result;
}

TEST(DebugExportTests, WholeTextForAFixedSnapshot) {
    // The home directory is passed with a trailing slash here and without one in the row cases;
    // redactHome treats both forms alike.
    EXPECT_EQ(DebugExport::text(snapshot(), "/home/ann/"), fixture("debug-snapshot.txt"));
}

// Each case names the 0-based line it expects after changing one field of the fixed snapshot. The
// verdict cases add one tick to the history: 6.2s, longer than the 5.0s interval, must read
// overlapping, and 1.0s must read slow. A year past 9999 keeps all five digits with a leading
// plus.
TEST(DebugExportTests, RowsFollowTheSnapshot) {
    const struct {
        const char* what;
        void (*change)(DebugSnapshot&);
        std::size_t line;
        std::string text;
    } cases[] = {
        {"faked edition", [](DebugSnapshot& s) { s.renderedEdition = AppEdition::appStore; }, 3,
         "app        1.4.0 (212) · edition pro → rendered as appStore (FAKED)"},
        {"isolated by override",
         [](DebugSnapshot& s) {
             s.isolation = Isolation::isolated(Isolation::Reason::explicitOverride);
             // The newline in the state path must not split the row; the expected text shows it
             // replaced by the bytes \xEF\xBF\xBD.
             s.stateDirectoryPath = "/tmp/debug\nstate";
         },
         5, "state dir  /tmp/debug\xEF\xBF\xBDstate  [ISOLATED · explicitOverride]"},
        {"stopped off a metered route",
         [](DebugSnapshot& s) {
             s.isRunning = false;
             s.isMetered = false;
         },
         6, "tollward   stopped · not metered · interval 5.0s"},
        {"no tick yet", [](DebugSnapshot& s) { s.sampling = {}; }, 8,
         "sampling   last — · max 0.00s · completed 0 · skipped 0 (0.0%)"},
        {"no tick yet, verdict", [](DebugSnapshot& s) { s.sampling = {}; }, 9,
         "           verdict unknown"},
        {"overlapping", [](DebugSnapshot& s) { s.sampling.recordCompleted(6.2, Date(20)); }, 9,
         "           verdict overlapping"},
        {"slow", [](DebugSnapshot& s) { s.sampling.recordCompleted(1.0, Date(20)); }, 9,
         "           verdict slow"},
        {"no process figures", [](DebugSnapshot& s) { s.process.reset(); }, 10,
         "process    unavailable (/proc/self/status unreadable)"},
        {"no way to warn",
         [](DebugSnapshot& s) {
             // Enabled alerts are not enough on their own: with neither authorization nor the
             // in-app channel, canNotify prints false.
             s.notifications = {
                 .authorized = false, .alertsEnabled = true, .inAppChannelAvailable = false};
         },
         11, "notify     authorized=false alerts=true canNotify=false"},
        {"no files", [](DebugSnapshot& s) { s.files.clear(); }, 14, "  (empty)"},
        {"a date past the year 9999",
         [](DebugSnapshot& s) { s.files[0].modifiedAt = Date::fromUnixTime(253402300800.0); }, 14,
         "  .hidden                       0.0 MB · +10000-01-01T00:00:00Z  ⚠ unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DebugSnapshot changed = snapshot();
        c.change(changed);
        const auto text = lines(DebugExport::text(changed, "/home/ann"));
        // ASSERT leaves the whole test, not just this case, so if the output is too short no later
        // case is run.
        ASSERT_GT(text.size(), c.line);
        EXPECT_EQ(text[c.line], c.text);
        // With no files, the "(empty)" row must be the last piece; because lines() would add an
        // empty piece after a final newline, this also shows the text then ends without one.
        if (changed.files.empty()) {
            EXPECT_EQ(text.size(), c.line + 1);
        }
    }
}

// Only a whole leading path component counts. A longer name sharing the prefix, a case difference,
// a relative path, an empty home or a home of "/" leave the path unchanged, and a trailing slash
// on the home is ignored.
TEST(DebugExportTests, ReplacesOnlyALeadingHomeDirectory) {
    const struct {
        const char* path;
        const char* home;
        const char* result;
    } cases[] = {
        {"/Users/ann", "/Users/ann", "~"},
        {"/Users/ann", "/Users/ann/", "~"},
        {"/Users/ann/Library/Application Support/Tollward", "/Users/ann",
         "~/Library/Application Support/Tollward"},
        {"/Users/ann/Library", "/Users/ann/", "~/Library"},
        {"/Users/anna/x", "/Users/ann", "/Users/anna/x"},
        {"/users/ann/x", "/Users/ann", "/users/ann/x"},
        {"/Users/ann/x", "", "/Users/ann/x"},
        {"/Users/ann/x", "/", "/Users/ann/x"},
        {"/", "/", "/"},
        {"relative/Users/ann", "/Users/ann", "relative/Users/ann"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " under " + c.home);
        EXPECT_EQ(DebugExport::redactHome(c.path, c.home), c.result);
    }
}

}  // namespace
}  // namespace tollward
