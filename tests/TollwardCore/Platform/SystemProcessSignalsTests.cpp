#include "TollwardCore/Platform/SystemProcessSignals.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "tests/support/PidNamespace.hpp"
#include "tests/support/ProcStat.hpp"
#include "tests/support/SleepingChild.hpp"
#include "tests/support/TemporaryDirectory.hpp"
#include "tests/support/WaitFor.hpp"

namespace tollward {
namespace {

namespace fs = std::filesystem;
using testing::ProcStat;
using testing::SleepingChild;
using testing::TemporaryDirectory;
using testing::waitFor;

std::string readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

// The pid of the process whose command line holds `needle`, if one runs.
std::optional<std::string> findProcess(const std::string& needle) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        if (readFile(entry.path() / "cmdline").find(needle) != std::string::npos) {
            return name;
        }
    }
    return std::nullopt;
}

bool hasZombieChild() {
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const auto fields = ProcStat::of(name);
        if (fields && fields->ppid == ::getpid() && fields->state == 'Z') {
            return true;
        }
    }
    return false;
}

std::size_t openDescriptors() {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

TEST(SystemProcessSignalsTests, PidsBelowOneAreRefused) {
    // Signal 0 only probes, so even a faulty refusal would touch nothing here.
    SystemProcessSignals signals;
    for (const std::int32_t pid : {0, -1}) {
        EXPECT_FALSE(signals.send(pid, 0)) << pid;
        EXPECT_FALSE(signals.isAlive(pid)) << pid;
    }
}

TEST(SystemProcessSignalsTests, CheckedSignalReachesTheCheckedProcessOnlyWhenItIsConfirmed) {
    SystemProcessSignals signals;
    for (const bool confirmed : {false, true}) {
        SleepingChild child;
        int checks = 0;
        const bool sent = signals.sendChecked(child.pid(), SIGKILL, [&] {
            ++checks;
            return confirmed;
        });
        EXPECT_EQ(checks, 1);
        EXPECT_EQ(sent, confirmed);
        if (confirmed) {
            ASSERT_TRUE(child.waitForExit());
            EXPECT_TRUE(WIFSIGNALED(child.exitStatus()));
        }
    }
    EXPECT_FALSE(signals.sendChecked(0, 0, [] { return true; }));
}

TEST(SystemProcessSignalsTests, CheckedSignalNeverReachesAProcessThatTookThePidMeanwhile) {
    SleepingChild checked;
    const std::int32_t pid = checked.pid();
    std::unique_ptr<SleepingChild> successor;
    SystemProcessSignals signals;
    // During the check the process ends and its pid passes to a new one at once.
    const bool sent = signals.sendChecked(pid, SIGKILL, [&] {
        ::kill(pid, SIGKILL);
        EXPECT_TRUE(checked.waitForExit());
        successor = SleepingChild::withPid(pid);
        return true;
    });
    if (!successor) {
        GTEST_SKIP() << "this process may not choose a pid";
    }
    EXPECT_FALSE(sent);
    ASSERT_EQ(successor->pid(), pid);
    EXPECT_TRUE(waitFor([&] { return successor->state() == 'S'; }));
}

TEST(SystemProcessSignalsTests, ContinuingAStoppedProcessReachesThatProcessOrNothing) {
    SleepingChild stopped;
    const std::int32_t pid = stopped.pid();
    SystemProcessSignals signals;
    ASSERT_TRUE(signals.sendChecked(pid, SIGSTOP, [] { return true; }));
    ASSERT_TRUE(waitFor([&] { return stopped.state() == 'T'; }));
    ASSERT_TRUE(signals.send(pid, SIGCONT));
    EXPECT_TRUE(waitFor([&] { return stopped.state() != 'T'; }));

    // Stopped again, it ends; another process takes its pid and is stopped by someone else.
    ASSERT_TRUE(signals.sendChecked(pid, SIGSTOP, [] { return true; }));
    ::kill(pid, SIGKILL);
    ASSERT_TRUE(stopped.waitForExit());
    const auto successor = SleepingChild::withPid(pid);
    if (!successor) {
        GTEST_SKIP() << "this process may not choose a pid";
    }
    ::kill(pid, SIGSTOP);
    ASSERT_TRUE(waitFor([&] { return successor->state() == 'T'; }));
    // The stopped process is gone, whoever has its pid now.
    EXPECT_FALSE(signals.isAlive(pid));
    EXPECT_FALSE(signals.send(pid, SIGCONT));
    EXPECT_EQ(successor->state(), 'T');
}

// A stop is seen from the instant it is sent, whatever state its threads are caught in, until the
// process is continued and runs again.
TEST(SystemProcessSignalsTests, AStopIsSeenFromTheInstantItIsSentUntilTheProcessRunsAgain) {
    const std::string program = std::string(TOLLWARD_TEST_HELPERS) + "/BusyThreads";
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    const pid_t busy = ::fork();
    ASSERT_GE(busy, 0);
    if (busy == 0) {
        ::execv(argv[0], argv);
        ::_exit(127);
    }
    const std::int32_t pid = busy;
    SystemProcessSignals signals;
    EXPECT_TRUE(waitFor([&] { return !signals.mayBeStopped(pid); }));
    for (int round = 0; round < 200 && !::testing::Test::HasFailure(); ++round) {
        ASSERT_TRUE(signals.sendChecked(pid, SIGSTOP, [] { return true; }));
        EXPECT_TRUE(signals.mayBeStopped(pid)) << "round " << round;
        ASSERT_TRUE(signals.send(pid, SIGCONT));
        EXPECT_TRUE(waitFor([&] { return !signals.mayBeStopped(pid); })) << "round " << round;
    }
    ::kill(busy, SIGKILL);
    ::waitpid(busy, nullptr, 0);
    EXPECT_FALSE(signals.mayBeStopped(0));
}

// Stopped, whoever stopped it, from the moment the stop has taken until the process runs again.
TEST(SystemProcessSignalsTests, AProcessIsStoppedOnceAStopHasTakenUntilItRunsAgain) {
    SleepingChild child;
    const std::int32_t pid = child.pid();
    const SystemProcessSignals signals;
    EXPECT_FALSE(signals.isStopped(pid));
    ::kill(pid, SIGSTOP);
    EXPECT_TRUE(waitFor([&] { return signals.isStopped(pid); }));
    EXPECT_EQ(child.state(), 'T');
    ::kill(pid, SIGCONT);
    EXPECT_TRUE(waitFor([&] { return !signals.isStopped(pid); }));
    EXPECT_FALSE(signals.isStopped(0));
}

// A tracer stops a traced process at each system call it makes, and lets it run on: that is
// nobody's stop to leave alone, though a stop of ours under a tracer shows the same state, so a
// stop may be on its way.
TEST(SystemProcessSignalsTests, AProcessInATracersStopIsNotStoppedButMayBe) {
    SleepingChild child;
    const std::int32_t pid = child.pid();
    if (::ptrace(PTRACE_SEIZE, pid, nullptr, nullptr) != 0) {
        GTEST_SKIP() << "this machine does not let a process trace its child";
    }
    ASSERT_EQ(::ptrace(PTRACE_INTERRUPT, pid, nullptr, nullptr), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSTOPPED(status));
    ASSERT_EQ(child.state(), 't');
    SystemProcessSignals signals;
    EXPECT_FALSE(signals.isStopped(pid));
    EXPECT_TRUE(signals.mayBeStopped(pid));
    ASSERT_EQ(::ptrace(PTRACE_DETACH, pid, nullptr, nullptr), 0);
    EXPECT_TRUE(waitFor([&] { return !signals.mayBeStopped(pid); }));
    EXPECT_FALSE(signals.isStopped(pid));
}

// A process whose main thread has ended ("[name]" in ps) is stopped when its live threads are.
TEST(SystemProcessSignalsTests, AProcessWhoseMainThreadEndedIsStoppedWhenItsThreadsAre) {
    // Bound but not listening: the sender's thread is refused and tries again, on and on.
    const int closed = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(closed, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(closed, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(closed, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string port = std::to_string(ntohs(address.sin_port));
    const std::string program = std::string(TOLLWARD_TEST_HELPERS) + "/TrafficSender";
    const char* argv[] = {program.c_str(), "127.0.0.1", port.c_str(), "1", "thread", nullptr};
    const pid_t sender = ::fork();
    ASSERT_GE(sender, 0);
    if (sender == 0) {
        ::execv(argv[0], const_cast<char* const*>(argv));
        ::_exit(127);
    }
    const struct Reaped {
        pid_t pid;
        int closed;
        ~Reaped() {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            ::close(closed);
        }
    } reaped{sender, closed};
    const std::int32_t pid = sender;
    const SystemProcessSignals signals;
    ASSERT_TRUE(waitFor([&] {
        const auto stat = ProcStat::of(std::to_string(pid));
        return stat && stat->state == 'Z';
    }));
    EXPECT_FALSE(signals.isStopped(pid));
    ::kill(pid, SIGSTOP);
    EXPECT_TRUE(waitFor([&] { return signals.isStopped(pid); }));
    ::kill(pid, SIGCONT);
    EXPECT_TRUE(waitFor([&] { return !signals.isStopped(pid); }));
}

TEST(SystemProcessSignalsTests, EndingADetachedProgramEndsItsWholeGroupOnce) {
    TemporaryDirectory directory;
    const std::string script = "sleep 60; echo '" + directory.path().string() + "'";
    SystemProcessSignals signals;
    const auto shell = signals.launchDetached("/bin/sh", {"-c", script});
    ASSERT_TRUE(shell.has_value());
    const auto found = findProcess(script);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, std::to_string(*shell));
    // The shell leads its own group, which holds its sleep too.
    ASSERT_TRUE(waitFor([&] { return ProcStat::groupMembers(*shell) == 2; }));
    signals.endDetached(*shell);
    EXPECT_TRUE(waitFor([&] { return ProcStat::groupMembers(*shell) == 0; }));
    // Once ended, its pid is no longer ours to end.
    signals.endDetached(*shell);
}

// A later run holds nothing of the program it finds: it ends it only when told it is the one
// meant, and only as the leader of a group of its own.
TEST(SystemProcessSignalsTests, AProgramAnEarlierRunLaunchedIsEndedOnlyWhenConfirmed) {
    TemporaryDirectory directory;
    const std::string script = "sleep 60; echo '" + directory.path().string() + "'";
    std::optional<std::int32_t> shell;
    {
        SystemProcessSignals earlierRun;
        shell = earlierRun.launchDetached("/bin/sh", {"-c", script});
    }
    ASSERT_TRUE(shell.has_value());
    ASSERT_TRUE(waitFor([&] { return ProcStat::groupMembers(*shell) == 2; }));

    SystemProcessSignals signals;
    int checks = 0;
    EXPECT_FALSE(signals.endEarlierDetached(*shell, [&] {
        ++checks;
        return false;
    }));
    EXPECT_EQ(checks, 1);
    // A child of this test shares the test's group: no group of its own to end.
    SleepingChild member;
    EXPECT_FALSE(signals.endEarlierDetached(member.pid(), [] { return true; }));
    EXPECT_EQ(ProcStat::groupMembers(*shell), 2);
    EXPECT_NE(member.state(), '?');
    EXPECT_NE(member.state(), 'Z');

    EXPECT_TRUE(signals.endEarlierDetached(*shell, [] { return true; }));
    EXPECT_TRUE(waitFor([&] { return ProcStat::groupMembers(*shell) == 0; }));
}

// The wait status of a forked child that runs `body` and exits with what it returns.
int exitStatusOf(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(body());
    }
    int status = -1;
    while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// Whatever `isSame` says, neither pid 1 nor this process nor its own group is ever ended: run
// as pid 1 of a pid namespace of its own, leading its group as an init does, so that a faulty
// refusal reaches nothing outside.
TEST(SystemProcessSignalsTests, AnEarlierRunsProgramIsNeverPidOneThisProcessOrItsGroup) {
    if (!testing::PidNamespace::isInside()) {
        testing::PidNamespace::runCurrentTest();
        return;
    }
    ASSERT_EQ(::getpid(), 1) << "only pid 1 of a namespace of its own may run this";
    ASSERT_EQ(::setpgid(0, 0), 0);
    const auto bystander = SleepingChild::inSessionOfItsOwn();
    ASSERT_TRUE(waitFor([&] { return bystander->state() == 'S'; }));
    const auto yes = [] { return true; };

    SystemProcessSignals signals;
    for (const std::int32_t pid : {1, 0, -1}) {
        EXPECT_FALSE(signals.endEarlierDetached(pid, yes)) << pid;
    }
    // A leader of its own group names itself; a member of a group names the group's leader, as
    // a program started by a shell would name that shell. Each tells by how it ends.
    EXPECT_EQ(exitStatusOf([&] {
                  ::setpgid(0, 0);
                  SystemProcessSignals own;
                  return own.endEarlierDetached(::getpid(), yes) ? 1 : 0;
              }),
              0);
    EXPECT_EQ(exitStatusOf([&] {
                  ::setpgid(0, 0);
                  const auto leader = static_cast<std::int32_t>(::getpid());
                  return exitStatusOf([&] {
                             SystemProcessSignals own;
                             return own.endEarlierDetached(leader, yes) ? 1 : 0;
                         }) == 0
                             ? 0
                             : 1;
              }),
              0);
    EXPECT_EQ(bystander->state(), 'S');
}

// Let go of, a stopped process keeps no descriptor here and gets no signal.
TEST(SystemProcessSignalsTests, ReleasingAStoppedProcessClosesItsDescriptorAndSendsNothing) {
    SleepingChild stopped;
    SystemProcessSignals signals;
    const std::size_t before = openDescriptors();
    ASSERT_TRUE(signals.sendChecked(stopped.pid(), SIGSTOP, [] { return true; }));
    ASSERT_TRUE(waitFor([&] { return stopped.state() == 'T'; }));
    EXPECT_EQ(openDescriptors(), before + 1);
    signals.release(stopped.pid());
    signals.release(stopped.pid());
    EXPECT_EQ(openDescriptors(), before);
    EXPECT_EQ(stopped.state(), 'T');
}

TEST(SystemProcessSignalsTests, DetachedProgramRunsInItsOwnSessionWithNullStdioAndNoZombie) {
    TemporaryDirectory directory;
    const fs::path marker = directory.path() / "ran";
    // The marker's path in a fresh directory makes the script text unique to this test.
    const std::string script = "sleep 5; echo done > '" + marker.string() + "'";

    SystemProcessSignals signals;
    ASSERT_TRUE(signals.launchDetached("/bin/sh", {"-c", script}));

    // The exec has happened by the time the launch returns.
    const auto shell = findProcess(script);
    ASSERT_TRUE(shell.has_value());
    const auto fields = ProcStat::of(*shell);
    ASSERT_TRUE(fields.has_value());
    EXPECT_NE(fields->ppid, ::getpid());
    EXPECT_NE(fields->session, ::getsid(0));
    for (const char* fd : {"0", "1", "2"}) {
        EXPECT_EQ(fs::read_symlink(fs::path("/proc") / *shell / "fd" / fd), "/dev/null") << fd;
    }
    EXPECT_FALSE(hasZombieChild());
    // The redirection makes the file before echo writes to it: wait for what it writes.
    EXPECT_TRUE(waitFor([&] { return readFile(marker) == "done\n"; }));
}

TEST(SystemProcessSignalsTests, LaunchFailuresAreReported) {
    SystemProcessSignals signals;
    EXPECT_FALSE(signals.launchDetached("sh", {"-c", "true"}));
    EXPECT_FALSE(signals.launchDetached("", {}));
    EXPECT_FALSE(signals.launchDetached("/nonexistent/sh", {"-c", "true"}));
    EXPECT_FALSE(hasZombieChild());
}

}  // namespace
}  // namespace tollward
