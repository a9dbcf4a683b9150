/*
 * Tests SuspendedFile, which writes a list of SuspendedApp entries to JSON together with each
 * app's resume shell, and reads the file back as Contents holding the entries and the shells by
 * app name. Encoding attaches a shell to every entry of its app and drops shells that have no
 * entry. Decoding accepts files that lack the newer fields and rejects a file whose fields have
 * the wrong type or range.
 */
#include "TollwardCore/Enforcement/SuspendedFile.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace tollward {
namespace {

TEST(SuspendedFileTests, EntriesAreSavedWithTheirAppsResumeShell) {
    const std::vector<SuspendedApp> list{
        SuspendedApp("Safari", {812, 813}, 300000, Date(100.5), {"x", ""}),
        SuspendedApp("Zoom", {}, 0, Date(7)), SuspendedApp("Safari", {814}, 0, Date(200))};
    const std::map<std::string, ResumeShell> shells{{"Safari", {9001, "s", {812, 813, 814}}},
                                                    {"Gone", {9002, "g", {}}}};
    const std::string text = Json::dump(SuspendedFile::encode(list, shells));
    // Fields are written in a fixed order, with empty starts as [], whole-second times as 7.0, and
    // only the shell's pid and start. The Gone shell has no entry, so nothing of it is written,
    // and on decoding the entries come back unchanged while the shell's pid list comes back empty.
    EXPECT_EQ(text,
              R"([{"app":"Safari","pids":[812,813],"starts":["x",""],"bytes":300000,"at":100.5,)"
              R"("shell":{"pid":9001,"start":"s"}},)"
              R"({"app":"Zoom","pids":[],"starts":[],"bytes":0,"at":7.0},)"
              R"({"app":"Safari","pids":[814],"starts":[],"bytes":0,"at":200.0,)"
              R"("shell":{"pid":9001,"start":"s"}}])");
    // What the script resumes is this run's to know, not the next one's.
    EXPECT_EQ(SuspendedFile::decode(text),
              (SuspendedFile::Contents{list, {{"Safari", {9001, "s", {}}}}}));
}

TEST(SuspendedFileTests, FilesOfEarlierVersionsAndDamagedFiles) {
    // An empty array decodes to empty contents, and a shell of null counts as no shell.
    EXPECT_EQ(SuspendedFile::decode("[]"), SuspendedFile::Contents{});
    // Without identities or shells, as older versions wrote it.
    EXPECT_EQ(SuspendedFile::decode(R"([{"app":"A","pids":[1],"bytes":2,"at":3}])"),
              (SuspendedFile::Contents{{SuspendedApp("A", {1}, 2, Date(3))}, {}}));
    EXPECT_EQ(SuspendedFile::decode(R"([{"app":"A","pids":[1],"bytes":2,"at":3,"shell":null}])"),
              (SuspendedFile::Contents{{SuspendedApp("A", {1}, 2, Date(3))}, {}}));

    // Rejected in turn: a top-level object, a pid beyond the 32-bit signed range, a fractional
    // pid, negative bytes, missing bytes or pids, a non-string identity or app, a non-object
    // entry, and a shell that is not an object, lacks start or has a string pid.
    for (const char* damaged : {
             R"({})",
             R"([{"app":"A","pids":[2147483648],"bytes":2,"at":3}])",
             R"([{"app":"A","pids":[1.5],"bytes":2,"at":3}])",
             R"([{"app":"A","pids":[1],"bytes":-2,"at":3}])",
             R"([{"app":"A","pids":[1],"at":3}])",
             R"([{"app":"A","bytes":2,"at":3}])",
             R"([{"app":"A","pids":[1],"starts":[1],"bytes":2,"at":3}])",
             R"([{"app":1,"pids":[1],"bytes":2,"at":3}])",
             R"([{"app":"A","pids":[1],"bytes":2,"at":3},5])",
             R"([{"app":"A","pids":[1],"bytes":2,"at":3,"shell":7}])",
             R"([{"app":"A","pids":[1],"bytes":2,"at":3,"shell":{"pid":7}}])",
             R"([{"app":"A","pids":[1],"bytes":2,"at":3,"shell":{"pid":"7","start":""}}])",
         }) {
        // One bad entry rejects the whole file, even when an earlier entry is valid.
        EXPECT_FALSE(SuspendedFile::decode(damaged)) << damaged;
    }
}

}  // namespace
}  // namespace tollward
