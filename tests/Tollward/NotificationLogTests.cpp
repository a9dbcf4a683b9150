/*
 * Tests NotificationLog: line formats a message behind a bracketed UTC timestamp with a trailing
 * newline, and append writes such lines, stamped by the given clock, to a file under its
 * directory, creating the directory and a 0600 file on first use and appending in place to one
 * that exists.
 */
#include "Tollward/NotificationLog.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/ManualClock.hpp"
#include "tests/support/ScopedTimeZone.hpp"
#include "tests/support/TemporaryDirectory.hpp"

namespace tollward {
namespace {

using testing::ManualClock;
using testing::TemporaryDirectory;

// Reads a whole file into a string; a missing file gives an empty string.
std::string contents(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(NotificationLogTests, LinesCarryTheTimeInUtc) {
    // A local zone other than UTC shows the stamp does not follow the local time.
    const testing::ScopedTimeZone zone("PST8PDT");
    // The .75 fraction is dropped, not rounded: the stamp shows :09.
    EXPECT_EQ(
        NotificationLog::line(Date::fromUnixTime(1740837909.75), "authorization granted=true"),
        "[2025-03-01 14:05:09 +0000] authorization granted=true\n");
    // Date(0) does not print as the Unix epoch, so Date counts from a reference point of its own,
    // apart from fromUnixTime.
    EXPECT_EQ(NotificationLog::line(Date(0), "x"), "[2001-01-01 00:00:00 +0000] x\n");
}

TEST(NotificationLogTests, TheFirstLineCreatesTheDirectoryAndAPrivateFile) {
    const TemporaryDirectory root;
    ManualClock clock(Date::fromUnixTime(1740837909));
    const NotificationLog log(root.path() / "share" / "Tollward", clock);
    // With the umask cleared, the 0600 check tests the mode the log asks for rather than one the
    // process mask produced.
    const mode_t previous = umask(0);
    log.append("authorization granted=false");
    umask(previous);

    EXPECT_EQ(contents(log.path()), "[2025-03-01 14:05:09 +0000] authorization granted=false\n");
    struct stat status {};
    ASSERT_EQ(stat(log.path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600U);
}

TEST(NotificationLogTests, LinesAreAppendedToTheSameFile) {
    const TemporaryDirectory root;
    ManualClock clock(Date::fromUnixTime(1740837909));
    const NotificationLog log(root.path(), clock);
    // Content already in the file must survive the appends.
    std::ofstream(log.path()) << "an earlier run\n";
    struct stat before {};
    ASSERT_EQ(stat(log.path().c_str(), &before), 0);

    log.append("one");
    // 61 s after 14:05:09 gives the 14:06:10 stamp on the second line.
    clock.advance(61);
    // A message already ending in a newline still gets one added, hence the blank line after two.
    log.append("two\n");

    EXPECT_EQ(contents(log.path()),
              "an earlier run\n"
              "[2025-03-01 14:05:09 +0000] one\n"
              "[2025-03-01 14:06:10 +0000] two\n\n");
    struct stat after {};
    ASSERT_EQ(stat(log.path().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced, not appended to";
}

}  // namespace
}  // namespace tollward
