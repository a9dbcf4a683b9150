/*
 * Checks DebugStateTollward, which decides whether the state directory in use is the user's real
 * one or an isolated one, and which builds a shell command that relaunches a program on a given
 * state directory. isolation compares paths as the file system resolves them and, when they
 * differ, tells an explicit override apart from a transient sandbox. Only isolated state allows
 * mutation. The relaunch tests run the command through /bin/sh with path names full of shell
 * metacharacters and check what it creates.
 */
#include "TollwardCore/Diagnostics/DebugStateTollward.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "TollwardCore/Platform/Shell.hpp"
#include "tests/support/TemporaryDirectory.hpp"

namespace tollward {
namespace {

namespace fs = std::filesystem;
using Isolation = DebugStateTollward::Isolation;
using Reason = Isolation::Reason;

TEST(DebugStateTollwardTests, ComparesDirectoriesAsTheFileSystemResolvesThem) {
    testing::TemporaryDirectory root;
    const fs::path real = root.path() / "real";
    const fs::path other = root.path() / "other";
    fs::create_directories(real);
    fs::create_directories(other);
    fs::create_symlink(real, root.path() / "link-to-real");
    fs::create_symlink(other, root.path() / "link-to-other");
    // Builds root/./name/. so the cases can check that dot segments are ignored.
    const auto dotted = [&](const char* name) { return (root.path() / "." / name / ".").string(); };

    // A resolved path matching the real directory gives realState, even when an override names it.
    // An override resolving to the same directory as the one in use gives explicitOverride. No
    // override, a blank one, or one naming another directory gives transientSandbox.
    const struct {
        const char* what;
        fs::path resolved;
        std::optional<std::string> override;
        Isolation isolation;
    } cases[] = {
        {"the real directory itself", real, std::nullopt, Isolation::realState()},
        {"through a link", root.path() / "link-to-real", std::nullopt, Isolation::realState()},
        {"with dot segments", dotted("real"), std::nullopt, Isolation::realState()},
        {"with a trailing slash", real.string() + "/", std::nullopt, Isolation::realState()},
        {"an override naming the real one", real, real.string(), Isolation::realState()},
        {"no override", other, std::nullopt, Isolation::isolated(Reason::transientSandbox)},
        {"a blank override", other, " \n\t ", Isolation::isolated(Reason::transientSandbox)},
        // Blank in Unicode's sense too, even where the directory is named just so.
        {"a blank override of Unicode spaces and line breaks", "\u00A0\u3000\u2028\u2029\u0085",
         "\u00A0\u3000\u2028\u2029\u0085", Isolation::isolated(Reason::transientSandbox)},
        {"an override of a Unicode space and a letter", "\u3000a", "\u3000a",
         Isolation::isolated(Reason::explicitOverride)},
        {"an override through a link", other, (root.path() / "link-to-other").string(),
         Isolation::isolated(Reason::explicitOverride)},
        {"an override with dots", root.path() / "link-to-other", dotted("other"),
         Isolation::isolated(Reason::explicitOverride)},
        {"an override naming a third directory", other, (root.path() / "third").string(),
         Isolation::isolated(Reason::transientSandbox)},
        {"a directory that does not exist yet", root.path() / "new" / ".", dotted("new"),
         Isolation::isolated(Reason::explicitOverride)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The last case shows that paths which do not exist yet are still compared once their dot
        // segments are removed.
        EXPECT_EQ(DebugStateTollward::isolation(c.resolved, real, c.override), c.isolation);
    }
}

TEST(DebugStateTollwardTests, OnlyIsolatedStateMayBeWritten) {
    EXPECT_FALSE(Isolation::realState().allowsMutation());
    EXPECT_TRUE(Isolation::isolated(Reason::explicitOverride).allowsMutation());
    EXPECT_TRUE(Isolation::isolated(Reason::transientSandbox).allowsMutation());
    // The test runner never works on the user's real state.
    EXPECT_TRUE(DebugStateTollward::current().allowsMutation());
}

// Raw values are the case names spelled exactly, and parsing is case-sensitive, so a capitalised
// name gives nullopt.
TEST(DebugStateTollwardTests, ReasonsConvertByTheirExactRawValues) {
    for (const Reason reason : Isolation::allReasons) {
        EXPECT_EQ(Isolation::reasonFromRawValue(Isolation::rawValue(reason)), reason);
    }
    EXPECT_EQ(Isolation::rawValue(Reason::explicitOverride), "explicitOverride");
    EXPECT_EQ(Isolation::rawValue(Reason::transientSandbox), "transientSandbox");
    EXPECT_EQ(Isolation::reasonFromRawValue("ExplicitOverride"), std::nullopt);
}

// Lists every entry below root as a path relative to it, sorted so the comparison ignores
// iteration order; the program's symlink is listed as an entry in its own right.
std::vector<fs::path> everythingBelow(const fs::path& root) {
    std::vector<fs::path> paths;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        paths.push_back(entry.path().lexically_relative(root));
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

TEST(DebugStateTollwardTests, RelaunchCommandTakesEveryCharacterOfThePathsLiterally) {
    testing::TemporaryDirectory root;
    // The program prints its environment, so the test sees the directory it was given.
    const fs::path program = root.path() / "my 'tool' $PATH";
    // The program is a link to env, so its output shows the environment the command gave it.
    fs::create_symlink("/usr/bin/env", program);
    // The parent and leaf names carry quotes, dollar signs, backticks, a newline, a semicolon and
    // an ampersand; if the shell acted on any of them, it would change what runs or what gets
    // created.
    const std::string parent = "state dir's $HOME `true`";
    const std::string leaf = "new\nline; echo injected &";
    const fs::path state = root.path() / parent / leaf;

    const std::string command =
        DebugStateTollward::relaunchCommand(program.string(), state.string());
    const auto output = Shell::run("/bin/sh", {"-c", command}, 10.0);

    ASSERT_TRUE(output.has_value()) << command;
    // The variable must hold the full state path, newline included, followed by the end of its own
    // line.
    EXPECT_NE(output->find("TOLLWARD_STATE_DIR=" + state.string() + "\n"), std::string::npos)
        << *output;
    // Only the program link, the parent and the leaf may exist afterwards, so no stray file came
    // from an unquoted character; the command itself has to create the missing state directory.
    EXPECT_EQ(everythingBelow(root.path()),
              (std::vector<fs::path>{program.filename(), parent, fs::path(parent) / leaf}));
    EXPECT_TRUE(fs::is_directory(state));
}

TEST(DebugStateTollwardTests, RelaunchCommandStartsNothingWhenTheDirectoryCannotBeMade) {
    testing::TemporaryDirectory root;
    // The state path runs through a regular file, so creating it must fail.
    std::ofstream(root.path() / "file") << "x";
    const fs::path marker = root.path() / "started";
    const std::string command = DebugStateTollward::relaunchCommand(
        "/usr/bin/touch", (root.path() / "file" / "state").string());
    // Appended so that a started program would leave a marker behind.
    (void)Shell::run("/bin/sh", {"-c", command + " '" + marker.string() + "'"}, 10.0);
    // touch would have created the marker had the program been started, so its absence shows the
    // command stops when the directory cannot be made.
    EXPECT_FALSE(fs::exists(marker));
}

}  // namespace
}  // namespace tollward
