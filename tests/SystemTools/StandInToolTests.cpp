#include "TollwardCore/Platform/SystemToolPaths.hpp"
#include "tests/SystemTools/ToolRun.hpp"
#include "tests/support/LoopbackTransfer.hpp"
#include "tests/support/ScopedTimeZone.hpp"
#include "tests/support/TemporaryDirectory.hpp"
#include "tests/support/WaitFor.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace tollward::testing {
namespace {

const SystemToolPaths& tools() {
    return SystemToolPaths::current();
}

// Splits on line breaks; a text that ends in a line break yields no trailing empty entry.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        result.push_back(line);
    }
    return result;
}

// A child process of this test that is killed and reaped when the test ends.
class Child {
public:
    explicit Child(pid_t pid) : pid_(pid) {}
    // SIGKILL and then waitpid, so the child is reaped rather than left as a zombie; a pid of 0 or
    // less is never signalled. Copying is deleted so each pid is killed and reaped by one Child.
    ~Child() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    [[nodiscard]] pid_t pid() const { return pid_; }

private:
    pid_t pid_;
};

TEST(StandInToolTests, UnknownArgumentsGiveAFailureAndNoOutput) {
    const struct {
        std::string path;
        std::vector<std::string> arguments;
    } cases[] = {
        {tools().nettop, {}},
        {tools().nettop, {"-n", "-x", "-t", "external", "-J", "interface,bytes_in,bytes_out"}},
        {tools().nettop, {"-n", "-x", "-t", "external", "-J", "pid", "-L", "1"}},
        {tools().route, {"-n", "get", "10.0.0.1"}},
        {tools().route, {"get", "default"}},
        {tools().ifconfig, {}},
        {tools().ifconfig, {"-a"}},
        {tools().ifconfig, {"lo", "up"}},
        {tools().netstat, {"-ib"}},
        {tools().netstat, {"-ib", "-I", "lo", "-n"}},
        {tools().networksetup, {"-listallnetworkservices"}},
        {tools().ps, {"-ax"}},
        {tools().ps, {"-o", "lstart=", "-p", "abc"}},
        {tools().ps, {"-o", "lstart=", "-p", "0"}},
        {tools().ps, {"-o", "comm=", "-p", "1"}},
        {tools().ps, {"-axo", "pid=,comm="}},
    };
    for (const auto& c : cases) {
        const auto result = runTool(c.path, c.arguments);
        // runTool drops standard error, so for each argument shape only the exit status and an
        // empty standard output are checked.
        EXPECT_NE(result.exitStatus, 0) << c.path;
        EXPECT_EQ(result.output, "") << c.path;
    }
}

TEST(StandInToolTests, AnInterfaceNameIsNeverInterpretedByAShell) {
    TemporaryDirectory directory;
    const auto marker = directory.path() / "touched";
    // If one of the first three names reached a shell, it would create the marker: by a second
    // command, a command substitution or backticks. The last name climbs out of any directory it
    // is joined to.
    const std::vector<std::string> names = {"lo;touch " + marker.string(),
                                            "$(touch " + marker.string() + ")",
                                            "`touch " + marker.string() + "`", "../../../../tmp"};
    for (const auto& name : names) {
        for (const auto& result :
             {runTool(tools().ifconfig, {name}), runTool(tools().netstat, {"-ib", "-I", name})}) {
            EXPECT_NE(result.exitStatus, 0) << name;
            EXPECT_EQ(result.output, "") << name;
        }
    }
    // One check covers all eight runs: none may have run touch.
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(StandInToolTests, ProcessQueriesAnswerForTheGivenPidOnly) {
    const auto parent = runTool(tools().ps, {"-o", "ppid=", "-p", std::to_string(getpid())});
    EXPECT_EQ(parent.exitStatus, 0);
    EXPECT_EQ(std::stoi(parent.output), getppid());

    const auto started = runTool(tools().ps, {"-o", "lstart=", "-p", std::to_string(getpid())});
    EXPECT_EQ(started.exitStatus, 0);
    // Day of week, month, space-padded day, time and year, then a newline; the seconds part also
    // admits a leap second 60.
    EXPECT_TRUE(std::regex_match(
        started.output, std::regex("(Mon|Tue|Wed|Thu|Fri|Sat|Sun) [A-Z][a-z]{2} [ 1-3][0-9] "
                                   "[0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}\n")))
        << started.output;
    // The identity of a process does not change while it lives, whatever the time zone.
    for (const char* zone : {"UTC0", "America/New_York", "Asia/Kolkata"}) {
        const ScopedTimeZone inZone(zone);
        EXPECT_EQ(runTool(tools().ps, {"-o", "lstart=", "-p", std::to_string(getpid())}).output,
                  started.output)
            << zone;
    }

    // A pid that no process holds any more: that of a child already reaped.
    const pid_t gone = fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) {
        _exit(0);
    }
    // Reaped before the queries, so the pid names no live process and every column must fail with
    // empty output.
    waitpid(gone, nullptr, 0);
    for (const char* column : {"lstart=", "ppid=", "command="}) {
        const auto result = runTool(tools().ps, {"-o", column, "-p", std::to_string(gone)});
        EXPECT_NE(result.exitStatus, 0);
        EXPECT_EQ(result.output, "");
    }
}

// As macOS prints it: the arguments joined by spaces, on one line.
TEST(StandInToolTests, TheCommandLineIsTheArgumentsJoinedBySpaces) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Both the child here and the parent below put the child in its own group, so the group
        // exists before kill(-pid) whichever of the two runs first.
        setpgid(0, 0);
        execl("/bin/sh", "/bin/sh", "-c", "sleep 60; echo 'two\nlines'",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    // In a group of its own, so that its sleep ends with it.
    setpgid(pid, pid);
    Child child(pid);
    // The line break inside the quoted argument is shown as '?', which keeps the command on one
    // line.
    const std::string expected = "/bin/sh -c sleep 60; echo 'two?lines'\n";
    std::string last;
    // Until the exec, the child shows this test's command line.
    EXPECT_TRUE(waitFor([&] {
        const auto result = runTool(tools().ps, {"-o", "command=", "-p", std::to_string(pid)});
        last = result.output;
        return result.exitStatus == 0 && result.output == expected;
    })) << last;
    // Kills the whole group, the shell and its sleep; Child's destructor then reaps the shell.
    kill(-pid, SIGKILL);
}

TEST(StandInToolTests, TheProcessTableKeepsOneLinePerProcessWhateverItsPath) {
    // An executable whose path holds a line break and a byte that is not UTF-8.
    TemporaryDirectory directory;
    const auto strange = directory.path() / "sl\neep \xff";
    // A copy of sleep runs under the odd name; owner_exec is added so this user can execute the
    // copy.
    std::filesystem::copy_file("/bin/sleep", strange);
    std::filesystem::permissions(strange, std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        execl(strange.c_str(), "sleep", "60", static_cast<char*>(nullptr));
        _exit(127);
    }
    Child child(pid);
    // Matches the pid, the effective uid, any group id and the full path. The directory's regex
    // metacharacters are escaped with a backslash, and the line break and the non-UTF-8 byte each
    // appear as a literal '?', escaped in the pattern.
    const std::string expected =
        std::to_string(pid) + " +" + std::to_string(geteuid()) + " +[0-9]+ " +
        std::regex_replace(directory.path().string(), std::regex(R"([.^$|()\[\]{}*+?\\])"),
                           R"(\$&)") +
        "/sl\\?eep \\?$";
    ASSERT_TRUE(waitFor([&] {
        const auto table = runTool(tools().ps, {"-axo", "pid=,uid=,pgid=,comm="});
        // The row can match only if it stays whole on one line; a raw line break would split it
        // and no line would match.
        for (const auto& line : lines(table.output)) {
            if (std::regex_search(line, std::regex("^ *" + expected))) {
                return true;
            }
        }
        return false;
    })) << expected;
}

TEST(StandInToolTests, NetstatGivesTheCountersOfTheInterface) {
    const auto sysfs = [](const char* counter) {
        std::ifstream file(std::string("/sys/class/net/lo/statistics/") + counter);
        std::uint64_t value = 0;
        file >> value;
        return value;
    };
    // The lo counters are read just before and just after the tool runs, so the tool's numbers
    // must lie between the two reads.
    const auto inBefore = sysfs("rx_bytes");
    const auto outBefore = sysfs("tx_bytes");
    const auto result = runTool(tools().netstat, {"-ib", "-I", "lo"});
    const auto inAfter = sysfs("rx_bytes");
    const auto outAfter = sysfs("tx_bytes");
    ASSERT_EQ(result.exitStatus, 0);
    const auto rows = lines(result.output);
    ASSERT_EQ(rows.size(), 2u);
    std::istringstream columns(rows[1]);
    std::vector<std::string> fields;
    for (std::string field; columns >> field;) {
        fields.push_back(field);
    }
    ASSERT_EQ(fields.size(), 10u);  // the loopback interface has no hardware address
    EXPECT_EQ(fields[0], "lo");
    EXPECT_TRUE(fields[2].starts_with("<Link#"));
    const auto in = std::stoull(fields[5]);
    const auto out = std::stoull(fields[8]);
    EXPECT_GE(in, inBefore);
    EXPECT_LE(in, inAfter);
    EXPECT_GE(out, outBefore);
    EXPECT_LE(out, outAfter);
}

TEST(StandInToolTests, HardwarePortsAreTheInterfacesWithADevice) {
    const auto result = runTool(tools().networksetup, {"-listallhardwareports"});
    ASSERT_EQ(result.exitStatus, 0);
    std::set<std::string> listed;
    for (const auto& line : lines(result.output)) {
        if (line.starts_with("Device: ")) {
            // 8 is the length of "Device: ", so what remains is the interface name.
            listed.insert(line.substr(8));
        }
    }
    std::set<std::string> hardware;
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/net")) {
        if (std::filesystem::exists(entry.path() / "device")) {
            hardware.insert(entry.path().filename().string());
        }
    }
    EXPECT_EQ(listed, hardware);
    EXPECT_TRUE(result.output.ends_with("VLAN Configurations\n===================\n"));
}

std::vector<std::string> fields(const std::string& row) {
    std::vector<std::string> result;
    std::istringstream stream(row);
    // getline yields no empty field after a trailing comma, so "a,b," gives two fields.
    for (std::string field; std::getline(stream, field, ',');) {
        result.push_back(field);
    }
    return result;
}

TEST(StandInToolTests, NettopShowsATransferUnderTheSendingProcess) {
    constexpr std::size_t size = 1 << 20;
    LoopbackTransfer transfer(size);
    ASSERT_TRUE(transfer.started());
    const std::uint16_t port = transfer.port();

    // A process row names the process ending in '.' followed by its pid.
    const std::string processSuffix = std::string(".").append(std::to_string(transfer.senderPid()));
    const std::string remote = "<->127.0.0.1:" + std::to_string(port);
    std::string last;
    const bool seen = waitFor([&] {
        const auto result = runTool(tools().nettop, {"-n", "-x", "-t", "external", "-J",
                                                     "interface,bytes_in,bytes_out", "-L", "1"});
        last = result.output;
        bool underSender = false;
        for (const auto& row : lines(result.output)) {
            const auto columns = fields(row);
            // One short row fails this whole attempt, and waitFor polls again.
            if (columns.size() < 5) {
                return false;
            }
            if (columns[2].empty()) {
                underSender = columns[1].ends_with(processSuffix);
            } else if (underSender && columns[1].starts_with("tcp4 127.0.0.1:") &&
                       columns[1].ends_with(remote) && columns[2] == "lo" &&
                       std::stoull(columns[4]) >= size) {
                return true;
            }
        }
        return false;
    });
    EXPECT_TRUE(seen) << last;
}

}  // namespace
}  // namespace tollward::testing
