/*
 * Checks StateDirectoryReport. classify maps a file name to a StateFileKind by exact,
 * case-sensitive rules; scan lists the regular files directly inside a directory with size,
 * modification time and kind, sorted by name; and totalBytes adds their sizes, saturating instead
 * of wrapping. The files are written with fixed sizes and times so that scan results can be
 * compared as whole entries.
 */
#include "TollwardCore/Diagnostics/StateDirectoryReport.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <limits>

#include "tests/support/TemporaryDirectory.hpp"

namespace tollward {
namespace {

namespace fs = std::filesystem;

constexpr const char* profileBudget = "budget-0D6B2C3E-8F1A-4B5C-9D7E-1F2A3B4C5D6E.json";
constexpr double modifiedUnixTime = 1714555800.25;

void write(const fs::path& path, std::size_t size) {
    std::ofstream(path, std::ios::binary) << std::string(size, 'x');
    // Access and modification times are both set to 1714555800 s plus 250000000 ns, which equals
    // modifiedUnixTime, so scanned dates compare exactly.
    const timespec times[2] = {{1714555800, 250000000}, {1714555800, 250000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(StateDirectoryReportTests, ClassifiesByExactName) {
    // Known names match only exactly, Tollward.lock included. Any budget-*.json is a profile
    // budget, even with nothing between the dash and .json. A .tmp suffix wins over everything
    // before it, while .rejected copies stay unknown. Extensions are case-sensitive, and an empty
    // name is unknown.
    const struct {
        const char* name;
        StateFileKind kind;
    } cases[] = {
        {"settings.json", StateFileKind::known},
        {"ledger.json", StateFileKind::known},
        {"budget.json", StateFileKind::known},
        {"suspended.json", StateFileKind::known},
        {"liveness.json", StateFileKind::known},
        {"enforcement-history.json", StateFileKind::known},
        {"explanations.json", StateFileKind::known},
        {"Tollward.lock", StateFileKind::known},
        {"tollward.lock", StateFileKind::unknown},
        {"Settings.json", StateFileKind::unknown},
        {profileBudget, StateFileKind::profileBudget},
        {"budget-.json", StateFileKind::profileBudget},
        {"budget-.json.tmp", StateFileKind::temporary},
        {"settings.json.tmp", StateFileKind::temporary},
        {"settings.json.rejected", StateFileKind::unknown},
        {"settings.json.2.rejected", StateFileKind::unknown},
        {"settings.json.2.rejected.0123456789abcdef.tmp", StateFileKind::temporary},
        {"notifications.log", StateFileKind::log},
        {".DS_Store", StateFileKind::unknown},
        {"budget-x.JSON", StateFileKind::unknown},
        {"", StateFileKind::unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StateDirectoryReport::classify(c.name), c.kind);
    }
}

TEST(StateDirectoryReportTests, KindsConvertByTheirExactRawValues) {
    // Every kind survives the round trip through its raw value, and raw values are case-sensitive.
    for (const StateFileKind kind : allStateFileKinds) {
        EXPECT_EQ(stateFileKindFromRawValue(rawValue(kind)), kind);
    }
    EXPECT_EQ(stateFileKindFromRawValue("profileBudget"), StateFileKind::profileBudget);
    EXPECT_EQ(stateFileKindFromRawValue("symbolicLink"), std::nullopt);
    EXPECT_EQ(stateFileKindFromRawValue("Known"), std::nullopt);
}

TEST(StateDirectoryReportTests, ListsOnlyRegularFilesWithoutLeavingTheDirectory) {
    testing::TemporaryDirectory outside;
    write(outside.path() / "secret.json", 4096);
    testing::TemporaryDirectory state;
    const fs::path& dir = state.path();
    std::vector<StateFileEntry> expected;
    // Sizes run 10, 20 and so on up to 150 bytes over the fifteen files, so they sum to 1200, the
    // total checked at the end.
    std::size_t size = 10;
    for (const char* name :
         {"settings.json", "ledger.json", "budget.json", "suspended.json", "liveness.json",
          "enforcement-history.json", "explanations.json", profileBudget, "settings.json.tmp",
          "settings.json.rejected", "notifications.log", ".DS_Store", "B.json", "a.json",
          "Tollward.lock"}) {
        write(dir / name, size);
        expected.push_back({name, size, Date::fromUnixTime(modifiedUnixTime),
                            StateDirectoryReport::classify(name)});
        size += 10;
    }
    // The links to an outside file and directory, the pipe and the subdirectory nobody can enter
    // must all be left out of the listing.
    fs::create_symlink(outside.path() / "secret.json", dir / "ledger-link.json");
    fs::create_symlink(outside.path(), dir / "elsewhere");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    fs::create_directory(dir / "closed");
    write(dir / "closed" / "inner.json", 99);
    fs::permissions(dir / "closed", fs::perms::none);

    const auto entries = StateDirectoryReport::scan(dir);
    // Permissions are restored so the temporary directory can be removed afterwards.
    fs::permissions(dir / "closed", fs::perms::owner_all);

    // Sorted by byte-wise name comparison, the order in which scan is expected to return entries.
    std::sort(expected.begin(), expected.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    EXPECT_EQ(entries, expected);
    std::vector<std::string> names;
    for (const auto& entry : entries) {
        names.push_back(entry.name);
    }
    // Capitals first; the links, the pipe and the subfolders left out.
    EXPECT_EQ(names, (std::vector<std::string>{
                         ".DS_Store", "B.json", "Tollward.lock", "a.json",
                         "budget-0D6B2C3E-8F1A-4B5C-9D7E-1F2A3B4C5D6E.json", "budget.json",
                         "enforcement-history.json", "explanations.json", "ledger.json",
                         "liveness.json", "notifications.log", "settings.json",
                         "settings.json.rejected", "settings.json.tmp", "suspended.json"}));
    EXPECT_EQ(StateDirectoryReport::totalBytes(entries), 1200u);
}

TEST(StateDirectoryReportTests, DirectoryThatCannotBeListedGivesNothing) {
    testing::TemporaryDirectory state;
    const auto missing = StateDirectoryReport::scan(state.path() / "missing");
    EXPECT_TRUE(missing.empty());
    EXPECT_EQ(StateDirectoryReport::totalBytes(missing), 0u);
    write(state.path() / "file.json", 1);
    // A path naming a regular file is not a directory that can be listed, and it also gives
    // nothing.
    EXPECT_TRUE(StateDirectoryReport::scan(state.path() / "file.json").empty());
}

TEST(StateDirectoryReportTests, UnreadableDirectoryGivesNothing) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads every directory";
    }
    testing::TemporaryDirectory state;
    write(state.path() / "settings.json", 1);
    // Write and search permission without read permission means the entries cannot be listed, so
    // nothing comes back even though a file exists.
    fs::permissions(state.path(), fs::perms::owner_write | fs::perms::owner_exec);
    const auto entries = StateDirectoryReport::scan(state.path());
    // Restored before the check, so cleanup works whatever the outcome.
    fs::permissions(state.path(), fs::perms::owner_all);
    EXPECT_TRUE(entries.empty());
}

TEST(StateDirectoryReportTests, TotalSaturatesInsteadOfWrapping) {
    constexpr auto largest = std::numeric_limits<std::uint64_t>::max();
    const auto entries = [](std::initializer_list<std::uint64_t> sizes) {
        std::vector<StateFileEntry> list;
        for (const auto size : sizes) {
            list.push_back({"f", size, std::nullopt, StateFileKind::known});
        }
        return list;
    };
    // max-1 plus 1 lands exactly on the maximum, and two maxima plus 5 stay pinned at it; max-6
    // plus 5 gives max-1, so sums below the limit stay exact.
    EXPECT_EQ(StateDirectoryReport::totalBytes(entries({largest - 1, 1})), largest);
    EXPECT_EQ(StateDirectoryReport::totalBytes(entries({largest, largest, 5})), largest);
    EXPECT_EQ(StateDirectoryReport::totalBytes(entries({largest - 6, 5})), largest - 1);
}

}  // namespace
}  // namespace tollward
