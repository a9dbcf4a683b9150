/*
 * Tests for Persistence, which picks the state directory and saves, reads, loads and removes named
 * state files in it. Each save writes a temporary file and installs it whole, so readers and
 * writers killed at any moment see only whole files, and leftover temporaries are swept later by
 * exact name. A read sets aside whatever is not a regular file of the owner within its size limit.
 * Texts that a decoder rejects are copied under numbered .rejected names, up to five. A read that
 * fails for a passing reason holds saves to that name until a later read settles it. The tests
 * cause real failures: a file-size limit, a lowered descriptor limit, fifos, sockets, links and
 * forked writers killed mid-save.
 */
#include "TollwardCore/Storage/Persistence.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

#include "TollwardCore/Foundation/Uuid.hpp"
#include "TollwardCore/Sampling/UsageLedger.hpp"
#include "TollwardCore/Storage/SettingsFile.hpp"
#include "tests/support/CapturingLogSink.hpp"
#include "tests/support/FileSizeLimit.hpp"
#include "tests/support/TemporaryDirectory.hpp"

namespace tollward {
namespace {

namespace fs = std::filesystem;
using testing::ScopedLogCapture;
using testing::TemporaryDirectory;

// Only a regular file is opened: opening a pipe would wait for a writer.
std::optional<std::string> fileText(const fs::path& path) {
    if (!fs::is_regular_file(path)) {
        return std::nullopt;
    }
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

// Replaces the whole file, truncating what was there.
void writeText(const fs::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Lists only the top-level names, sorted, so tests can compare exact sets of leftovers.
std::set<std::string> entries(const fs::path& directory) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// A decoder for load(). It returns empty for text that is not JSON or not a 32-bit integer, and
// load treats that as a rejection.
std::optional<int> decodeNumber(std::string_view text) {
    const auto value = Json::parse(text);
    if (!value) {
        return std::nullopt;
    }
    return Json::asInt32(*value);
}

TEST(PersistenceTests, DirectoryDecision) {
    const fs::path support = "/home/u/.local/share";
    const fs::path temporary = "/tmp";
    const fs::path real = "/home/u/.local/share/Tollward";
    const fs::path transient = "/tmp/TollwardTransient-4242";
    struct Case {
        std::optional<std::string> override;
        std::string processName;
        bool testHost;
        fs::path expected;
    };
    // Any non-empty override wins, whatever the name or test host, even " ". An empty override
    // counts as unset. Without one, the real directory is used only for the exact name "Tollward"
    // outside a test host. Any other name, case and suffixes included, gets the per-process
    // directory under the temporary folder, named with the pid passed in (4242 here).
    const Case cases[] = {
        {"/srv/state", "Tollward", false, "/srv/state"},
        {"/srv/state", "Tollward", true, "/srv/state"},
        {"/srv/state", "other", true, "/srv/state"},
        {" ", "Tollward", false, " "},
        {"", "Tollward", false, real},
        {"", "Tollward", true, transient},
        {std::nullopt, "Tollward", false, real},
        {std::nullopt, "Tollward", true, transient},
        {std::nullopt, "tollward", false, transient},
        {std::nullopt, "Tollward copy", false, transient},
        {std::nullopt, "TollwardCoreTests", true, transient},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.override.value_or("<unset>") + " / " + c.processName);
        EXPECT_EQ(Persistence::resolveDirectory(c.override, c.processName, c.testHost, support,
                                                temporary, 4242),
                  c.expected);
    }
    // With no application-support directory the home directory stands in.
    EXPECT_EQ(
        Persistence::resolveDirectory(std::nullopt, "Tollward", false, "/home/u", temporary, 1),
        fs::path("/home/u/Tollward"));
    // With no home either, never a fixed shared folder: the owner-checked per-process one.
    EXPECT_EQ(Persistence::resolveDirectory(std::nullopt, "Tollward", false, std::nullopt,
                                            temporary, 4242),
              transient);
}

TEST(PersistenceTests, TestHostDetection) {
    // A lookup that finds no environment variable, so only the process name decides.
    const auto none = [](const char*) { return false; };
    EXPECT_FALSE(Persistence::isTestHost(none, "Tollward"));
    for (const char* name :
         {"TollwardCoreTests", "xctest", "Tollward.xctest", "TollwardPackageTests"}) {
        EXPECT_TRUE(Persistence::isTestHost(none, name)) << name;
    }
    // Any one of these variables alone marks a test host, even under the real name.
    for (const std::string key :
         {"XCTestConfigurationFilePath", "XCTestBundlePath", "XCTestSessionIdentifier"}) {
        EXPECT_TRUE(Persistence::isTestHost([&](const char* k) { return key == k; }, "Tollward"))
            << key;
    }
    // This test binary is itself detected as a test host.
    EXPECT_TRUE(Persistence::isRunningInTestHost());
}

TEST(PersistenceTests, ResolvedDirectoryIsFixedForTheProcess) {
    // The first call fixes the directory; setting the variable later changes nothing.
    const fs::path first = Persistence::directory();
    if (getenv("TOLLWARD_STATE_DIR") == nullptr) {
        // Without an override, this test process gets the per-process transient directory named
        // after its own pid.
        EXPECT_EQ(first.filename(), "TollwardTransient-" + std::to_string(getpid()));
    }
    setenv("TOLLWARD_STATE_DIR", "/nonexistent/elsewhere", 1);
    EXPECT_EQ(Persistence::directory(), first);
    unsetenv("TOLLWARD_STATE_DIR");
}

TEST(PersistenceTests, SaveCreatesFoldersAndReplacesWhole) {
    const TemporaryDirectory temporary;
    const fs::path directory = temporary.path() / "a" / "b";
    // Both missing folders, a and b, are created by the save.
    Persistence::save(Json::Ordered(12345), "n.json", directory);
    EXPECT_EQ(fileText(directory / "n.json"), "12345");
    Persistence::save(Json::Ordered(7), "n.json", directory);
    EXPECT_EQ(fileText(directory / "n.json"), "7");
    // Replacing the file leaves no temporary behind.
    EXPECT_EQ(entries(directory), std::set<std::string>{"n.json"});
    EXPECT_EQ(Persistence::load("n.json", decodeNumber, directory), 7);

    Persistence::remove("n.json", directory);
    EXPECT_TRUE(entries(directory).empty());
    // Removing a missing file does nothing, and loading one returns empty without leaving a
    // .rejected copy.
    Persistence::remove("n.json", directory);  // missing: nothing happens
    EXPECT_EQ(Persistence::load("n.json", decodeNumber, directory), std::nullopt);
    EXPECT_TRUE(entries(directory).empty());
}

TEST(PersistenceTests, NamesMustBePlainFileNames) {
    const TemporaryDirectory temporary;
    const fs::path directory = temporary.path() / "state";
    fs::create_directories(directory);
    writeText(temporary.path() / "outside.json", "1");
    // The empty name, dot names, names with a slash, an embedded NUL or an absolute path are
    // refused. Save, read and remove all do nothing with them, so the file outside the directory
    // keeps its "1".
    for (const std::string& name :
         std::vector<std::string>{"", ".", "..", "../outside.json", "sub/x.json",
                                  std::string("x\0y", 3), "/tmp/x.json"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Persistence::isPlainFileName(name));
        Persistence::save(Json::Ordered(2), name, directory);
        EXPECT_EQ(Persistence::read(name, directory), std::nullopt);
        Persistence::remove(name, directory);
    }
    EXPECT_TRUE(entries(directory).empty());
    EXPECT_EQ(fileText(temporary.path() / "outside.json"), "1");
    EXPECT_TRUE(Persistence::isPlainFileName("budget-1F2E.json"));
    // A single space contains no separator, so it passes as a plain name.
    EXPECT_TRUE(Persistence::isPlainFileName(" "));
}

TEST(PersistenceTests, RejectedFileIsKeptBeforeTheNextSave) {
    const TemporaryDirectory temporary;
    const fs::path directory = temporary.path();
    // Valid JSON, but not a number, so decodeNumber rejects it.
    writeText(directory / "n.json", "{\"not\": \"a number\"}");
    EXPECT_EQ(Persistence::load("n.json", decodeNumber, directory), std::nullopt);
    // Copied, not moved: a crash before the next save finds the file where it was.
    EXPECT_EQ(fileText(directory / "n.json"), "{\"not\": \"a number\"}");
    EXPECT_EQ(fileText(directory / "n.json.rejected"), "{\"not\": \"a number\"}");
    Persistence::save(Json::Ordered(3), "n.json", directory);
    EXPECT_EQ(fileText(directory / "n.json"), "3");
    EXPECT_EQ(fileText(directory / "n.json.rejected"), "{\"not\": \"a number\"}");

    // A later rejection is kept beside the earlier copy; a missing file keeps nothing.
    writeText(directory / "n.json", "broken");
    EXPECT_EQ(Persistence::load("n.json", decodeNumber, directory), std::nullopt);
    EXPECT_EQ(fileText(directory / "n.json.rejected"), "{\"not\": \"a number\"}");
    EXPECT_EQ(fileText(directory / "n.json.2.rejected"), "broken");
    // A missing file is not a rejection and leaves no copy.
    EXPECT_EQ(Persistence::load("other.json", decodeNumber, directory), std::nullopt);
    EXPECT_EQ(entries(directory),
              (std::set<std::string>{"n.json", "n.json.rejected", "n.json.2.rejected"}));
}

// A state file cut short, as a crash of an earlier version or a failing disk may leave it.
std::string damagedLedger() {
    // It is never closed, so it cannot parse. At about 1.2 MiB it is far larger than the 64 KiB
    // file-size cap used below, so no copy of it can be written under that cap.
    std::string text = R"({"buckets":[)";
    while (text.size() < 1200 * 1024) {
        text += R"({"at":700000000.0,"usage":{"Mail":123456}},)";
    }
    return text;
}

// A rejected file of which no copy fits on the disk is held as a failed read holds it: no save
// replaces it in this run, and the log says so once. With room, the copy is exact.
TEST(PersistenceTests, ARejectedFileThatCannotBeKeptIsNeverSavedOver) {
    for (const bool room : {false, true}) {
        SCOPED_TRACE(room ? "room for the copy" : "a disk too full for the copy");
        const ScopedLogCapture capture;
        const TemporaryDirectory temporary;
        const fs::path directory = temporary.path();
        const fs::path path = directory / "ledger.json";
        const std::string damaged = damagedLedger();
        writeText(path, damaged);
        std::optional<testing::FileSizeLimit> fullDisk;
        if (!room) {
            // Writes past 64 KiB fail with "File too large", so copying the rejected file fails
            // while the short saves still could fit.
            fullDisk.emplace(64 * 1024);
        }
        // The load still reports the file as unreadable, even though the copy failed.
        EXPECT_EQ(Persistence::load("ledger.json", decodeNumber, directory), std::nullopt);
        const auto first = Persistence::saveBytes("{}", "ledger.json", directory);
        const auto second = Persistence::saveBytes("{}", "ledger.json", directory);
        fullDisk.reset();

        if (room) {
            EXPECT_EQ(first, std::nullopt);
            EXPECT_EQ(fileText(path), "{}");
            EXPECT_EQ(fileText(directory / "ledger.json.rejected"), damaged);
            EXPECT_TRUE(capture.sink().messages("storage").empty());
            continue;
        }
        // Both saves are refused with the same reason and the file is not replaced. The log says
        // so once, even though two saves were refused.
        EXPECT_EQ(first, "no copy of it could be kept when it was rejected");
        EXPECT_EQ(second, first);
        EXPECT_EQ(fileText(path), damaged);
        EXPECT_EQ(entries(directory), std::set<std::string>{"ledger.json"});
        EXPECT_EQ(capture.sink().messages("storage"),
                  std::vector<std::string>{"cannot keep the rejected " + path.string() +
                                           ": no copy could be kept: File too large; it is left "
                                           "in place and not saved over"});
    }
}

// A save that fails says why, to its caller always and in the log once, until one succeeds.
TEST(PersistenceTests, AFailedSaveIsLoggedOnceUntilOneSucceeds) {
    const ScopedLogCapture capture;
    const TemporaryDirectory temporary;
    const fs::path directory = temporary.path();
    const std::string failed = "cannot save " + (directory / "n.json").string() +
                               ": File too large; the file is left as it was";
    // A one-byte cap makes every save fail, even these two-byte ones.
    auto fullDisk = std::make_optional<testing::FileSizeLimit>(1);
    EXPECT_EQ(Persistence::saveBytes("12", "n.json", directory), "File too large");
    EXPECT_EQ(Persistence::saveBytes("34", "n.json", directory), "File too large");
    // Two failures, but a single log line.
    EXPECT_EQ(capture.sink().messages("storage"), std::vector<std::string>{failed});
    EXPECT_FALSE(fs::exists(directory / "n.json"));
    // Nothing is left of the attempts.
    EXPECT_EQ(entries(directory), std::set<std::string>{});

    fullDisk.reset();
    // A successful save clears the logged state, so the next failure is logged again, giving two
    // lines in all.
    EXPECT_EQ(Persistence::saveBytes("56", "n.json", directory), std::nullopt);
    fullDisk.emplace(1);
    EXPECT_EQ(Persistence::saveBytes("78", "n.json", directory), "File too large");
    EXPECT_EQ(capture.sink().messages("storage"), (std::vector<std::string>{failed, failed}));
    EXPECT_EQ(fileText(directory / "n.json"), "56");
}

// True when at least one message contains every one of the parts.
bool anyMentions(const std::vector<std::string>& messages,
                 std::initializer_list<std::string> parts) {
    return std::any_of(messages.begin(), messages.end(), [&](const std::string& message) {
        return std::all_of(parts.begin(), parts.end(), [&](const std::string& part) {
            return message.find(part) != std::string::npos;
        });
    });
}

// Each rejected text keeps its own copy, the earliest first; one already kept is not kept again,
// so a broken file met at every start does not use up the names.
TEST(PersistenceTests, RejectedTextsAreKeptUnderNamesOfTheirOwnUpToTheBound) {
    const ScopedLogCapture capture;
    const TemporaryDirectory temporary;
    const fs::path directory = temporary.path();
    // Nine loads of six distinct texts. Texts 1 to 5 take .rejected and .2 to .5.rejected in the
    // order first seen; the repeats of 1, 2 and 3 are not copied again. Text 6 finds all five
    // names taken, is logged, and stays in place.
    for (const char* text : {"broken 1", "broken 2", "broken 2", "broken 1", "broken 3", "broken 4",
                             "broken 5", "broken 3", "broken 6"}) {
        writeText(directory / "n.json", text);
        EXPECT_EQ(Persistence::load("n.json", decodeNumber, directory), std::nullopt);
    }
    EXPECT_EQ(
        entries(directory),
        (std::set<std::string>{"n.json", "n.json.rejected", "n.json.2.rejected",
                               "n.json.3.rejected", "n.json.4.rejected", "n.json.5.rejected"}));
    EXPECT_EQ(fileText(directory / "n.json.rejected"), "broken 1");
    for (int copy = 2; copy <= 5; ++copy) {
        EXPECT_EQ(fileText(directory / ("n.json." + std::to_string(copy) + ".rejected")),
                  "broken " + std::to_string(copy));
    }
    EXPECT_EQ(fileText(directory / "n.json"), "broken 6");
    EXPECT_TRUE(anyMentions(capture.sink().messages("storage"), {"n.json", "all 5 are taken"}));
}

// What cannot be copied is moved aside, never over a kept copy; with every name taken it stays
// until a save replaces it.
TEST(PersistenceTests, FilesSetAsideNeverReplaceAKeptCopy) {
    const ScopedLogCapture capture;
    const TemporaryDirectory temporary;
    const fs::path directory = temporary.path();
    // An existing first copy that must never be replaced.
    writeText(directory / "ledger.json.rejected", "the only copy");
    // A fifo cannot be copied, so each round moves it aside to the next free name. Rounds 0 to 3
    // fill .2 to .5.rejected; in round 4 every name is taken and the fifo stays.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(mkfifo((directory / "ledger.json").c_str(), 0600), 0);
        EXPECT_EQ(Persistence::read("ledger.json", directory), std::nullopt);
    }
    EXPECT_EQ(fileText(directory / "ledger.json.rejected"), "the only copy");
    for (int copy = 2; copy <= 5; ++copy) {
        const fs::path kept = directory / ("ledger.json." + std::to_string(copy) + ".rejected");
        EXPECT_TRUE(fs::is_fifo(kept)) << kept;
    }
    EXPECT_TRUE(fs::is_fifo(directory / "ledger.json"));
    EXPECT_TRUE(
        anyMentions(capture.sink().messages("storage"), {"ledger.json", "all 5 are taken"}));
    // Even with every name taken, a save replaces what is in the way with a regular file.
    Persistence::saveBytes("{}", "ledger.json", directory);
    EXPECT_EQ(fileText(directory / "ledger.json"), "{}");
}

TEST(PersistenceTests, StateFilesAndTheirDirectoryAreOwnerOnly) {
    const TemporaryDirectory temporary;
    const fs::path directory = temporary.path() / "parent" / "state";
    // Whatever the umask lets through.
    const mode_t previous = umask(0);
    Persistence::save(Json::Ordered(1), "n.json", directory);
    writeText(directory / "bad.json", "x");
    EXPECT_EQ(Persistence::load("bad.json", decodeNumber, directory), std::nullopt);
    umask(previous);

    const auto mode = [](const fs::path& path) {
        struct stat status {};
        EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
        return status.st_mode & 07777;
    };
    EXPECT_EQ(mode(directory), 0700u);
    // The parent folder that the save created is owner-only as well, not just the state directory.
    EXPECT_EQ(mode(temporary.path() / "parent"), 0700u);
    EXPECT_EQ(mode(directory / "n.json"), 0600u);
    // The rejected copy is made owner-only too.
    EXPECT_EQ(mode(directory / "bad.json.rejected"), 0600u);
}

TEST(PersistenceTests, SaveLeavesAPlantedSymbolicLinkAlone) {
    const TemporaryDirectory temporary;
    const fs::path directory = temporary.path() / "state";
    fs::create_directories(directory);
    const fs::path victim = temporary.path() / "victim.txt";
    writeText(victim, "the victim's own file");
    // Where a save wrote its temporary file before it chose a fresh name.
    fs::create_symlink(victim, directory / "ledger.json.tmp");

    // The save writes under a fresh temporary name, so the link and the file it points to are left
    // untouched.
    Persistence::saveBytes("{}", "ledger.json", directory);

    EXPECT_EQ(fileText(victim), "the victim's own file");
    EXPECT_EQ(fs::read_symlink(directory / "ledger.json.tmp"), victim);
    EXPECT_FALSE(fs::is_symlink(directory / "ledger.json"));
    EXPECT_EQ(fileText(directory / "ledger.json"), "{}");
    EXPECT_EQ(entries(directory), (std::set<std::string>{"ledger.json", "ledger.json.tmp"}));
}

TEST(PersistenceTests, TwoWritersNeverInstallATornFile) {
    const TemporaryDirectory temporary;
    const fs::path directory = temporary.path();
    // The two contents differ in size and in byte, so any mix of the two, or a partly written
    // file, matches neither.
    const std::string first(300000, 'a');
    const std::string second(200000, 'b');
    Persistence::saveBytes(first, "n.json", directory);

    std::atomic<int> running{2};
    const auto writer = [&](const std::string& contents) {
        for (int round = 0; round < 200; ++round) {
            Persistence::saveBytes(contents, "n.json", directory);
        }
        --running;
    };
    std::thread one(writer, first);
    std::thread two(writer, second);
    int torn = 0;
    // The main thread keeps reading until both writers have finished their 200 saves each.
    while (running > 0) {
        const auto text = fileText(directory / "n.json");
        torn += (text == first || text == second) ? 0 : 1;
    }
    one.join();
    two.join();
    EXPECT_EQ(torn, 0);
    const auto text = fileText(directory / "n.json");
    EXPECT_TRUE(text == first || text == second);
    // Every temporary file was either installed or removed.
    EXPECT_EQ(entries(directory), std::set<std::string>{"n.json"});
}

TEST(PersistenceTests, PrivateDirectoryIsCreatedOwnerOnly) {
    const TemporaryDirectory temporary;
    const fs::path directory = temporary.path() / "tmp" / "TollwardTransient-77";
    // The nested folders do not exist yet, so the save creates the whole path.
    Persistence::save(Json::Ordered(1), "n.json", directory);
    struct stat status {};
    ASSERT_EQ(stat(directory.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_EQ(fileText(directory / "n.json"), "1");
}

TEST(PersistenceTests, PrivateDirectoryRefusedWhenSymbolicLink) {
    const TemporaryDirectory temporary;
    const fs::path target = temporary.path() / "planted";
    fs::create_directories(target);
    writeText(target / "n.json", "5");
    const fs::path link = temporary.path() / "TollwardTransient-78";
    fs::create_directory_symlink(target, link);

    // A symbolic link in the directory's place is refused. Save, read and remove through it then
    // leave the target's n.json alone and add nothing.
    EXPECT_FALSE(Persistence::preparePrivateDirectory(link));
    Persistence::save(Json::Ordered(1), "m.json", link);
    EXPECT_EQ(Persistence::read("n.json", link), std::nullopt);
    Persistence::remove("n.json", link);
    EXPECT_EQ(entries(target), std::set<std::string>{"n.json"});
}

TEST(PersistenceTests, PrivateDirectoryRefusedWhenOwnedByAnotherUser) {
    // Only root can hand a directory to another user, so this test skips otherwise.
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to give a directory to another user";
    }
    const TemporaryDirectory temporary;
    const fs::path directory = temporary.path() / "TollwardTransient-79";
    ASSERT_TRUE(Persistence::preparePrivateDirectory(directory));
    writeText(directory / "n.json", "5");
    ASSERT_EQ(chown(directory.c_str(), 65534, 65534), 0);

    // Once the directory belongs to another user it is refused: the read gives nothing and the
    // save writes nothing.
    EXPECT_FALSE(Persistence::preparePrivateDirectory(directory));
    EXPECT_EQ(Persistence::read("n.json", directory), std::nullopt);
    Persistence::save(Json::Ordered(1), "n.json", directory);
    EXPECT_EQ(fileText(directory / "n.json"), "5");
}

// Leaves a socket node at the path. Binding creates the node, and it stays after the descriptor is
// closed.
void makeSocket(const fs::path& path) {
    const int descriptor = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(descriptor, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The zero-initialised address keeps a terminating NUL only if the path is shorter than
    // sun_path.
    ASSERT_LT(path.string().size(), sizeof(address.sun_path));
    std::copy_n(path.c_str(), path.string().size(), address.sun_path);
    ASSERT_EQ(bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    close(descriptor);
}

// Each would block the reader for ever or feed it without end; each is set aside at once.
TEST(PersistenceTests, StateFilesThatAreNotRegularFilesCountAsAbsent) {
    const TemporaryDirectory temporary;
    const fs::path directory = temporary.path();
    ASSERT_EQ(mkfifo((directory / "ledger.json").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((directory / "settings.json").c_str(), 0600), 0);
    makeSocket(directory / "suspended.json");
    fs::create_directory(directory / "budget.json");
    fs::create_symlink("/dev/zero", directory / "liveness.json");
    fs::create_symlink("/dev/null", directory / "explanations.json");
    // A link that never ends at a file: it would hold the name for ever.
    fs::create_symlink("budget-.json", directory / "budget-.json");
    // Each read returns empty and moves the entry itself, never its target, to `<name>.rejected`,
    // as the link to /dev/zero read back below shows.
    for (const char* name : {"ledger.json", "settings.json", "suspended.json", "budget.json",
                             "liveness.json", "explanations.json", "budget-.json"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Persistence::read(name, directory), std::nullopt);
        EXPECT_FALSE(fs::exists(fs::symlink_status(directory / name)));
        EXPECT_TRUE(fs::exists(fs::symlink_status(directory / (std::string(name) + ".rejected"))));
    }
    EXPECT_EQ(fs::read_symlink(directory / "liveness.json.rejected"), "/dev/zero");

    // A link to a regular file of ours still reads as that file.
    writeText(directory / "kept.json", "12");
    // Through a link of ours to our own regular file, the read follows the link and leaves the
    // link in place.
    fs::create_symlink(directory / "kept.json", directory / "enforcement-history.json");
    EXPECT_EQ(Persistence::read("enforcement-history.json", directory), "12");
    EXPECT_TRUE(fs::is_symlink(directory / "enforcement-history.json"));
}

TEST(PersistenceTests, AFileOverItsSizeLimitIsSetAsideWhole) {
    const TemporaryDirectory temporary;
    const fs::path directory = temporary.path();
    for (const std::string name :
         {"liveness.json", "budget-0D6B2C3E-8F1A-4B5C-9D7E-1F2A3B4C5D6E.json"}) {
        SCOPED_TRACE(name);
        // Each name has its own limit. Exactly the limit still reads in full; one byte more sets
        // the file aside whole under .rejected, byte for byte.
        const std::size_t limit = Persistence::sizeLimit(name);
        writeText(directory / name, std::string(limit, ' '));
        EXPECT_EQ(Persistence::read(name, directory).value_or("").size(), limit);

        writeText(directory / name, std::string(limit + 1, ' '));
        EXPECT_EQ(Persistence::read(name, directory), std::nullopt);
        EXPECT_FALSE(fs::exists(directory / name));
        EXPECT_EQ(fs::file_size(directory / (name + ".rejected")), limit + 1);
    }
}

TEST(PersistenceTests, AStateFileOfAnotherUserCountsAsAbsent) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to give a file to another user";
    }
    const TemporaryDirectory temporary;
    const fs::path directory = temporary.path();
    writeText(directory / "settings.json", "{}");
    // Owned by another user, the file reads as absent and is set aside.
    ASSERT_EQ(chown((directory / "settings.json").c_str(), 65534, 65534), 0);
    EXPECT_EQ(Persistence::read("settings.json", directory), std::nullopt);
    // Nor through a link of ours.
    writeText(directory / "theirs.json", "{}");
    ASSERT_EQ(chown((directory / "theirs.json").c_str(), 65534, 65534), 0);
    // Reached through our own link, the other user's file is still absent. Only the link is set
    // aside; theirs.json stays.
    fs::create_symlink(directory / "theirs.json", directory / "ledger.json");
    EXPECT_EQ(Persistence::read("ledger.json", directory), std::nullopt);
    EXPECT_EQ(entries(directory), (std::set<std::string>{"settings.json.rejected", "theirs.json",
                                                         "ledger.json.rejected"}));
}

// Holds the limit on open descriptors at those in use while a test needs every open to fail.
// What the file layer logs meanwhile is captured.
class PersistenceWithoutDescriptorsTests : public ::testing::Test {
protected:
    // The limit is saved before each test, and TearDown puts it back, so a failing assertion
    // cannot leave the process without descriptors.
    void SetUp() override { ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved_), 0); }
    void TearDown() override { restoreDescriptors(); }

    // Caps the soft limit at the lowest free descriptor number. For example, if 0 to 9 are in use,
    // dup returns 10; once it is closed and the limit is set to 10, every open fails with EMFILE.
    void exhaustDescriptors() {
        // The sanitizers check a virtual call's type the first time through a pipe of their
        // own, which they cannot make once no descriptor is left: the log is written once here.
        LogCategory("test").info("descriptors run out");
        // The lowest free number: any further descriptor would be at least this.
        const int lowestFree = dup(STDERR_FILENO);
        ASSERT_GE(lowestFree, 0);
        close(lowestFree);
        rlimit lowered = saved_;
        lowered.rlim_cur = static_cast<rlim_t>(lowestFree);
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    }
    void restoreDescriptors() { ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved_), 0); }
    [[nodiscard]] std::vector<std::string> storageLog() const {
        return capture_.sink().messages("storage");
    }

private:
    rlimit saved_{};
    ScopedLogCapture capture_;
};

// A file that could not be read for a passing reason stays where it is, and no save of that run
// writes over it until it reads again.
TEST_F(PersistenceWithoutDescriptorsTests, AFailedReadLeavesTheFileAndHoldsItsSaves) {
    const TemporaryDirectory temporary;
    const fs::path directory = temporary.path() / "state";
    fs::create_directories(directory);
    const std::string name = "budget-0D6B2C3E-8F1A-4B5C-9D7E-1F2A3B4C5D6E.json";
    const std::string month = R"({"usedBytes": 123456789})";
    writeText(directory / name, month);
    // Still set aside without a descriptor: what stands in a state file's place says so itself.
    fs::create_directory(directory / "ledger.json");

    exhaustDescriptors();
    const auto budget = Persistence::read(name, directory);
    const auto ledger = Persistence::read("ledger.json", directory);
    const auto missing = Persistence::read("liveness.json", directory);
    restoreDescriptors();

    EXPECT_EQ(budget, std::nullopt);
    EXPECT_EQ(ledger, std::nullopt);
    EXPECT_EQ(missing, std::nullopt);
    // The budget file that could not be opened stays in place and is not set aside; the missing
    // liveness file leaves nothing behind.
    EXPECT_EQ(entries(directory), (std::set<std::string>{name, "ledger.json.rejected"}));
    EXPECT_EQ(fileText(directory / name), month);
    // The log names the file and the EMFILE reason.
    EXPECT_TRUE(anyMentions(storageLog(), {name, std::generic_category().message(EMFILE)}));

    // Both kinds of save to the held name leave the month's contents as they were.
    Persistence::save(Json::Ordered(1), name, directory);
    Persistence::saveBytes("2", name, directory);
    EXPECT_EQ(fileText(directory / name), month);
    // Said once, not at every periodic save.
    const auto log = storageLog();
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& line) {
                                return line.find("not saving") != std::string::npos;
                            }),
              1);
    EXPECT_TRUE(anyMentions(log, {"not saving", name}));
    // Only that name in that directory is held.
    Persistence::saveBytes("3", name, temporary.path());
    EXPECT_EQ(fileText(temporary.path() / name), "3");
    Persistence::saveBytes("4", "ledger.json", directory);
    EXPECT_EQ(fileText(directory / "ledger.json"), "4");

    // A successful read ends the hold, and the next save replaces the file.
    EXPECT_EQ(Persistence::read(name, directory), month);
    Persistence::saveBytes("5", name, directory);
    EXPECT_EQ(fileText(directory / name), "5");
}

// Whatever ends the doubt about the file ends the hold.
TEST_F(PersistenceWithoutDescriptorsTests, AHoldEndsWhenTheFileIsRemovedMissingOrSetAside) {
    const TemporaryDirectory temporary;
    const fs::path directory = temporary.path();
    const std::string name = "settings.json";
    const fs::path path = directory / name;
    struct Case {
        const char* what;
        std::function<void()> release;
    };
    // Three ways to settle the file: removing it, a read that finds it missing, and a read that
    // sets it aside for being over its size limit. Each one ends the hold.
    const Case cases[] = {
        {"removed",
         [&] {
             Persistence::remove(name, directory);
             EXPECT_FALSE(fs::exists(path));
         }},
        {"read as missing",
         [&] {
             fs::remove(path);
             EXPECT_EQ(Persistence::read(name, directory), std::nullopt);
         }},
        {"set aside",
         [&] {
             writeText(path, std::string(Persistence::sizeLimit(name) + 1, ' '));
             EXPECT_EQ(Persistence::read(name, directory), std::nullopt);
             EXPECT_FALSE(fs::exists(path));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeText(path, "{}");
        // The read fails for lack of descriptors, which starts a hold on settings.json.
        exhaustDescriptors();
        const auto settings = Persistence::read(name, directory);
        restoreDescriptors();
        EXPECT_EQ(settings, std::nullopt);
        Persistence::saveBytes("held", name, directory);
        EXPECT_EQ(fileText(path), "{}");

        c.release();
        Persistence::saveBytes("saved", name, directory);
        EXPECT_EQ(fileText(path), "saved");
    }
}

// The largest files the program writes itself stay well within their limits.
TEST(PersistenceTests, TheProgramsOwnLargestFilesLoad) {
    const TemporaryDirectory temporary;
    const fs::path directory = temporary.path();

    // An hour of 5 s buckets for 400 apps, every one of them busy in every bucket.
    UsageLedger::Snapshot ledger;
    // 720 buckets of 5 s make an hour. A save and load that round-trip equal show the file stays
    // within the ledger's size limit.
    for (int bucket = 0; bucket < 720; ++bucket) {
        UsageLedger::Bucket filled{Date(700000000.0 + bucket * 5.0), {}, {}};
        for (int app = 0; app < 400; ++app) {
            const std::string name = "Helper of an app number " + std::to_string(app);
            filled.usage[name] = 1000000000ull + static_cast<std::uint64_t>(bucket * app);
            filled.pids[name] = {100000 + app, 200000 + app};
        }
        ledger.buckets.push_back(std::move(filled));
    }
    Persistence::saveBytes(ledger.encode(), Persistence::ledgerFile, directory);
    EXPECT_EQ(Persistence::load(Persistence::ledgerFile, UsageLedger::Snapshot::decode, directory),
              ledger);

    // Five plans of 200 rules each, and 2,000 apps with a policy.
    TollwardSettings settings;
    // 200 copies of a plan's first rule, each given a fresh id, so the settings file grows to its
    // largest realistic size.
    for (int plan = 0; plan < 5; ++plan) {
        PlanProfile profile = PlanProfile::makeAdditional("Plan " + std::to_string(plan));
        std::vector<TollwardRule> rules(200, profile.rules.front());
        for (auto& rule : rules) {
            rule.id = Uuid::generate();
        }
        profile.rules = std::move(rules);
        settings.profiles.push_back(std::move(profile));
    }
    for (int app = 0; app < 2000; ++app) {
        settings.setPolicy(app % 2 == 0 ? AppPolicy::always : AppPolicy::never,
                           "Application with a long name number " + std::to_string(app));
    }
    SettingsFile::save(settings, directory);
    EXPECT_EQ(SettingsFile::load(directory), settings);
}

void plant(const fs::path& path) {
    writeText(path, "{}");
}

TEST(PersistenceTests, StaleTemporariesOfSavesAreSweptAndNothingElse) {
    const TemporaryDirectory temporary;
    const fs::path directory = temporary.path() / "state";
    const fs::path victim = temporary.path() / "victim.json";
    fs::create_directories(directory);
    plant(victim);
    // A stale temporary is a known state file name, optionally followed by .rejected or
    // .N.rejected with N from 2 to 5, then a dot, exactly 16 lowercase hex digits and ".tmp".
    // Budget names need a UUID.
    const std::set<std::string> stale = {
        "ledger.json.0123456789abcdef.tmp",
        "settings.json.rejected.fedcba9876543210.tmp",
        "budget-0D6B2C3E-8F1A-4B5C-9D7E-1F2A3B4C5D6E.json.00000000deadbeef.tmp",
        "budget.json.5555555555555555.tmp",
        "settings.json.2.rejected.0123456789abcdef.tmp",
        "budget-0D6B2C3E-8F1A-4B5C-9D7E-1F2A3B4C5D6E.json.5.rejected.00000000deadbeef.tmp",
    };
    // Kept: names without the hex part, uppercase hex or ".TMP", 15 or 17 digits, a further
    // suffix, unknown base names, N of 1, 6 or 02, a doubled marker, and a number without
    // .rejected.
    const std::set<std::string> kept = {
        "ledger.json",
        "ledger.json.tmp",
        "ledger.json.0123456789ABCDEF.tmp",
        "ledger.json.0123456789abcde.tmp",
        "ledger.json.0123456789abcdef0.tmp",
        "ledger.json.0123456789abcdef.tmp.keep",
        "ledger.json.0123456789abcdef.TMP",
        "notes.json.0123456789abcdef.tmp",
        "xledger.json.0123456789abcdef.tmp",
        "budget-not-a-uuid.json.0123456789abcdef.tmp",
        "notifications.log.0123456789abcdef.tmp",
        "settings.json.1.rejected.0123456789abcdef.tmp",
        "settings.json.6.rejected.0123456789abcdef.tmp",
        "settings.json.02.rejected.0123456789abcdef.tmp",
        "settings.json.2.2.rejected.0123456789abcdef.tmp",
        "settings.json.rejected.rejected.0123456789abcdef.tmp",
        "settings.json.2.0123456789abcdef.tmp",
        "notes.json.2.rejected.0123456789abcdef.tmp",
    };
    for (const auto& name : stale) {
        plant(directory / name);
    }
    for (const auto& name : kept) {
        plant(directory / name);
    }
    // Only what a save writes goes: no link (nor what it points to), no folder.
    fs::create_symlink(victim, directory / "explanations.json.0123456789abcdef.tmp");
    fs::create_directory(directory / "suspended.json.0123456789abcdef.tmp");

    Persistence::removeStaleTemporaries(directory);

    std::set<std::string> expected = kept;
    expected.insert("explanations.json.0123456789abcdef.tmp");
    expected.insert("suspended.json.0123456789abcdef.tmp");
    EXPECT_EQ(entries(directory), expected);
    EXPECT_EQ(fileText(victim), "{}");
}

// Counts the directory entries that Persistence itself treats as save temporaries.
std::size_t temporaries(const fs::path& directory) {
    const auto names = entries(directory);
    return static_cast<std::size_t>(
        std::count_if(names.begin(), names.end(), Persistence::isSaveTemporaryName));
}

// What saves killed between write and rename really leave behind is swept.
TEST(PersistenceTests, TemporariesOfKilledSavesAreSwept) {
    const TemporaryDirectory temporary;
    const fs::path directory = temporary.path();
    const std::string contents(200000, 'a');
    // Most of a save's time lies between the two steps, so few kills miss it.
    for (int round = 0; round < 200 && temporaries(directory) < 3; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child never returns. It reports its first completed save through the pipe, so
        // ledger.json exists, and then saves without end until it is killed.
        if (child == 0) {
            close(ready[0]);
            Persistence::saveBytes(contents, "ledger.json", directory);
            (void)!write(ready[1], "x", 1);
            for (;;) {
                Persistence::saveBytes(contents, "ledger.json", directory);
            }
        }
        close(ready[1]);
        char byte = 0;
        (void)!::read(ready[0], &byte, 1);
        close(ready[0]);
        ASSERT_EQ(kill(child, SIGKILL), 0);
        ASSERT_EQ(waitpid(child, nullptr, 0), child);
    }
    ASSERT_GT(temporaries(directory), 0u);
    // Apart from ledger.json, every entry left behind is a temporary.
    EXPECT_EQ(entries(directory).size(), temporaries(directory) + 1);

    Persistence::removeStaleTemporaries(directory);
    // The sweep removes only the temporaries; the installed file is whole.
    EXPECT_EQ(entries(directory), std::set<std::string>{"ledger.json"});
    EXPECT_EQ(fileText(directory / "ledger.json"), contents);
}

// A writer killed at any moment leaves the file with the old or the new contents, whole.
TEST(PersistenceTests, SaveKilledAtAnyMomentLeavesAWholeFile) {
    const TemporaryDirectory temporary;
    const fs::path directory = temporary.path();
    const std::string first(200000, 'a');
    const std::string second(150000, 'b');
    Persistence::saveBytes(first, "n.json", directory);

    // A fixed seed makes the kill delays, 0 to 8000 µs, the same in every run.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delay(0, 8000);
    std::set<std::string> seen;
    for (int round = 0; round < 150; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child alternates the two contents and announces only after its first pair of saves,
        // so the file ends that pair holding `first`.
        if (child == 0) {
            close(ready[0]);
            bool announced = false;
            for (;;) {
                Persistence::saveBytes(second, "n.json", directory);
                Persistence::saveBytes(first, "n.json", directory);
                if (!announced) {
                    (void)!write(ready[1], "x", 1);
                    announced = true;
                }
            }
        }
        close(ready[1]);
        // On odd rounds the parent waits for that announcement, so the kill lands among later
        // saves and not only before the first one finishes.
        if (round % 2 == 1) {
            // Let it finish a few saves before the kill.
            char byte = 0;
            (void)!::read(ready[0], &byte, 1);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(ready[0]);

        const auto text = fileText(directory / "n.json");
        // Whenever the kill lands, the file holds one of the two contents, whole.
        ASSERT_TRUE(text == first || text == second) << "round " << round;
        seen.insert(*text);
    }
    // Both versions were observed, so kills landed between saves, not only before them.
    EXPECT_EQ(seen.size(), 2u);
}

}  // namespace
}  // namespace tollward
