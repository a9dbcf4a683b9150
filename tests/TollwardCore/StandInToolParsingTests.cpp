// The core's own readers of the system tools, run on this machine against our stand-ins,
// must get what the kernel says.

#include "TollwardCore/Enforcement/Enforcer.hpp"
#include "TollwardCore/Platform/Shell.hpp"
#include "TollwardCore/Platform/ShellCommandRunner.hpp"
#include "TollwardCore/Platform/SystemProcessSignals.hpp"
#include "TollwardCore/Platform/SystemToolPaths.hpp"
#include "TollwardCore/Sampling/InterfaceNames.hpp"
#include "TollwardCore/Sampling/MeteredNetwork.hpp"
#include "TollwardCore/Sampling/NettopParser.hpp"
#include "TollwardCore/Sampling/ProcessTable.hpp"
#include "TollwardCore/Storage/InterfaceCounter.hpp"
#include "tests/support/LoopbackTransfer.hpp"
#include "tests/support/ManualExecutor.hpp"
#include "tests/support/ProcStat.hpp"
#include "tests/support/SleepingChild.hpp"
#include "tests/support/WaitFor.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace tollward {
namespace {

// Splits on runs of whitespace, so the padded columns of the /proc tables keep stable field
// indexes.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> result;
    std::istringstream stream(line);
    for (std::string word; stream >> word;) {
        result.push_back(word);
    }
    return result;
}

// The interface name, and the gateway as address text that is left empty when the route lacks the
// gateway flag.
struct Route {
    std::string interface;
    std::string gateway;
};

// The default route straight from the kernel's tables: the IPv4 one of lowest metric, else
// the IPv6 one; nothing when there is none (a machine without a network).
std::optional<Route> kernelDefaultRoute() {
    // These masks are tested against the hex flags column of both tables: a route counts only with
    // up set and reject clear.
    constexpr unsigned up = 0x1, gateway = 0x2, reject = 0x200;
    std::optional<Route> best;
    // This value is read only once best holds a route, so its starting zero never decides a
    // comparison.
    unsigned long bestMetric = 0;
    std::ifstream ipv4("/proc/net/route");
    std::string line;
    // The first line of /proc/net/route is a column header.
    std::getline(ipv4, line);
    while (std::getline(ipv4, line)) {
        const auto f = words(line);
        // Columns are interface, destination, gateway, flags, refcount, use, metric and mask. A
        // default route has an all-zero destination and mask, and shorter lines are skipped so
        // that f[7] stays in range.
        if (f.size() < 8 || f[1] != "00000000" || f[7] != "00000000") {
            continue;
        }
        const auto flags = std::stoul(f[3], nullptr, 16);
        const auto metric = std::stoul(f[6]);
        // A lower metric wins; a tie keeps the route read first.
        if ((flags & up) == 0 || (flags & reject) != 0 || (best && metric >= bestMetric)) {
            continue;
        }
        // The hex column holds the address as it sits in memory on this host, so the narrowed
        // word's bytes go straight to inet_ntop without a byte swap.
        const auto address = static_cast<std::uint32_t>(std::stoul(f[2], nullptr, 16));
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &address, text, sizeof text);  // the word is in network order in memory
        best = Route{f[0], (flags & gateway) != 0 ? text : ""};
        bestMetric = metric;
    }
    // Any IPv4 default route ends the search, so the IPv6 table is read only when best is still
    // empty.
    if (best) {
        return best;
    }
    // This table has no header. Its columns are destination, prefix length, source, source prefix
    // length, next hop, metric, refcount, use, flags and device.
    std::ifstream ipv6("/proc/net/ipv6_route");
    while (std::getline(ipv6, line)) {
        const auto f = words(line);
        // A default route here is an all-zero 32-digit destination with prefix length 00.
        if (f.size() < 10 || f[0] != std::string(32, '0') || f[1] != "00") {
            continue;
        }
        const auto flags = std::stoul(f[8], nullptr, 16);
        // Unlike the IPv4 table, the metric column here is hex.
        const auto metric = std::stoul(f[5], nullptr, 16);
        if ((flags & up) == 0 || (flags & reject) != 0 || (best && metric >= bestMetric)) {
            continue;
        }
        unsigned char bytes[16];
        // Each pair of hex digits becomes one byte in network order, so a next hop starting "fe80"
        // gives bytes 0xfe, 0x80 and so on.
        for (int i = 0; i < 16; ++i) {
            bytes[i] = static_cast<unsigned char>(std::stoul(f[4].substr(2 * i, 2), nullptr, 16));
        }
        char text[INET6_ADDRSTRLEN] = {};
        inet_ntop(AF_INET6, bytes, text, sizeof text);
        best = Route{f[9], (flags & gateway) != 0 ? text : ""};
        bestMetric = metric;
    }
    return best;
}

// A missing interface or unreadable file leaves value at 0 instead of failing.
std::uint64_t sysfsCounter(const std::string& interface, const char* counter) {
    std::ifstream file("/sys/class/net/" + interface + "/statistics/" + counter);
    std::uint64_t value = 0;
    file >> value;
    return value;
}

TEST(StandInToolParsingTests, TheRouteReaderFindsTheKernelsDefaultRoute) {
    ShellCommandRunner runner;
    const auto truth = kernelDefaultRoute();
    const auto status = MeteredNetwork::current(runner, MeteredNetwork::defaultHotspotGateways());
    // With no kernel default route, the reader must give the offline verdict with empty interface
    // and gateway.
    if (!truth) {
        EXPECT_EQ(status, (MeteredStatus{false, "", "", "No default route — offline"}));
        return;
    }
    EXPECT_EQ(status.interface, truth->interface);
    EXPECT_EQ(status.gateway, truth->gateway);
    // The gateway as the reader takes it: with the true gateway as the only hotspot prefix
    // the verdict names it, without asking for the interface's flags.
    const auto route = runner.run(SystemToolPaths::current().route, {"-n", "get", "default"},
                                  Shell::defaultTimeout);
    // The route tool's raw output is fed to evaluate directly, so the hotspot decision is tested
    // apart from how current gathers it.
    ASSERT_TRUE(route.has_value());
    // The flags callback records that it was called and returns empty text.
    bool askedForFlags = false;
    const auto named =
        MeteredNetwork::evaluate(*route,
                                 [&] {
                                     askedForFlags = true;
                                     return std::string();
                                 },
                                 {truth->gateway.empty() ? "no gateway" : truth->gateway});
    // With no gateway, the only prefix is text that cannot match an address. The reader must then
    // fall back to asking for the flags, and it reports "gateway ?".
    if (truth->gateway.empty()) {
        EXPECT_TRUE(askedForFlags);
        EXPECT_EQ(named.detail, truth->interface + " · gateway ? · not metered");
    } else {
        EXPECT_FALSE(askedForFlags);
        EXPECT_EQ(named.detail,
                  truth->interface + " · gateway " + truth->gateway + " (hotspot range)");
    }
}

TEST(StandInToolParsingTests, TheCounterReaderGetsTheInterfacesCounters) {
    ShellCommandRunner runner;
    std::vector<std::string> interfaces{"lo"};
    if (const auto route = kernelDefaultRoute()) {
        interfaces.push_back(route->interface);
    }
    for (const auto& interface : interfaces) {
        // Reading sysfs just before and just after the reader brackets its values, so they must
        // fall in between even while traffic keeps flowing.
        const auto inBefore = sysfsCounter(interface, "rx_bytes");
        const auto outBefore = sysfsCounter(interface, "tx_bytes");
        const auto counter = InterfaceCounter::current(runner, interface);
        const auto inAfter = sysfsCounter(interface, "rx_bytes");
        const auto outAfter = sysfsCounter(interface, "tx_bytes");
        ASSERT_TRUE(counter.has_value()) << interface;
        EXPECT_GE(counter->inBytes, inBefore) << interface;
        EXPECT_LE(counter->inBytes, inAfter) << interface;
        EXPECT_GE(counter->outBytes, outBefore) << interface;
        EXPECT_LE(counter->outBytes, outAfter) << interface;
    }
    // An interface that does not exist yields no counter at all rather than zeros.
    EXPECT_FALSE(InterfaceCounter::current(runner, "no-such-if0").has_value());
}

TEST(StandInToolParsingTests, ThePortReaderListsEveryInterfaceWithADevice) {
    ShellCommandRunner runner;
    const auto table = InterfaceNames::current(runner);
    std::set<std::string> hardware;
    // Only interfaces with a device link under /sys/class/net count as hardware, and the port
    // reader must list exactly these.
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/net")) {
        if (std::filesystem::exists(entry.path() / "device")) {
            hardware.insert(entry.path().filename().string());
        }
    }
    std::set<std::string> listed;
    for (const auto& [device, port] : table) {
        listed.insert(device);
        EXPECT_FALSE(port.empty()) << device;
    }
    EXPECT_EQ(listed, hardware);
    // Loopback has no port entry, so display falls back to the device name itself.
    EXPECT_EQ(InterfaceNames::display("lo", table), "lo");
}

TEST(StandInToolParsingTests, TheProcessTableListsThisProcessUnderItsFullPath) {
    ShellCommandRunner runner;
    const auto table = ProcessTable::parse(ProcessTable::capture(runner));
    const auto self = table.find(getpid());
    ASSERT_NE(self, table.end());
    // The expected command is the resolved executable path, not argv[0].
    const auto path = std::filesystem::read_symlink("/proc/self/exe").string();
    EXPECT_EQ(self->second, ProcessEntry(getpid(), geteuid(), path, getpgrp()));
    // appLabel reduces the full path to the test binary's name.
    EXPECT_EQ(ProcessTable::appLabel(self->second.command), "TollwardCoreTests");
    const auto parent = table.find(getppid());
    ASSERT_NE(parent, table.end());
}

TEST(StandInToolParsingTests, TheEnforcerReadsAncestryAndIdentityFromPs) {
    ShellCommandRunner runner;
    SystemProcessSignals signals;
    testing::ManualExecutor executor;
    Enforcer enforcer(runner, signals, executor);
    const auto chain = enforcer.selfPIDChain();
    EXPECT_TRUE(chain.contains(getpid()));
    // The parent belongs to the chain only when it is above pid 1.
    EXPECT_EQ(chain.contains(getppid()), getppid() > 1);
    const auto identity = enforcer.startTime(getpid());
    ASSERT_TRUE(identity.has_value());
    // startTime serves as the identity; matchesIdentity must accept it for the same pid.
    EXPECT_TRUE(enforcer.matchesIdentity(getpid(), identity));
}

// The command line `ps` shows of the resume shell the program launches reads back as its
// script, with the pids it resumes; only with all of them listed is the shell ended.
TEST(StandInToolParsingTests, TheEnforcerKnowsTheResumeShellItLaunchedByItsCommandLine) {
    ShellCommandRunner runner;
    testing::ManualExecutor executor;
    testing::SleepingChild paused;
    std::optional<std::int32_t> shell;
    {
        // Ending by itself within two minutes should the test fail before it ends it.
        SystemProcessSignals earlierRun;
        // The Enforcer and its signals exist only inside this block; the shell it launches
        // outlives them.
        shell =
            Enforcer(runner, earlierRun, executor).scheduleAutoResume({paused.pid(), 4194304}, 120);
    }
    ASSERT_TRUE(shell.has_value());
    // Waits until the shell's process group counts two members before reading its start time.
    ASSERT_TRUE(testing::waitFor([&] { return testing::ProcStat::groupMembers(*shell) == 2; }));
    SystemProcessSignals signals;
    Enforcer enforcer(runner, signals, executor);
    const auto started = enforcer.startTime(*shell);
    ASSERT_TRUE(started.has_value());
    using Outcome = Enforcer::EarlierShell;
    // A pid list that covers only part of the shell's command line does not match, so the shell
    // keeps running and its group stays at two.
    EXPECT_EQ(enforcer.endEarlierResume(*shell, *started, {paused.pid()}), Outcome::leftAlone);
    EXPECT_EQ(testing::ProcStat::groupMembers(*shell), 2);
    EXPECT_EQ(enforcer.endEarlierResume(*shell, *started, {paused.pid(), 4194304}), Outcome::ended);
    // Once ended, the shell's group empties, which is awaited rather than checked at once.
    EXPECT_TRUE(testing::waitFor([&] { return testing::ProcStat::groupMembers(*shell) == 0; }));
}

// Whether the snapshot, read as the parser reads it, shows under the process `pid` a connection
// to the peer `remote` that has sent at least `sent` bytes.
bool showsConnection(const std::string& snapshot, std::int32_t pid, const std::string& remote,
                     std::uint64_t sent) {
    // current holds the pid of the latest process row; each connection row that follows belongs to
    // it.
    std::optional<std::int32_t> current;
    std::istringstream lines(snapshot);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream columns(line);
        for (std::string field; std::getline(columns, field, ',');) {
            fields.push_back(field);
        }
        // Rows with fewer than five comma-separated fields, such as blank lines, are skipped.
        if (fields.size() < 5) {
            continue;
        }
        // An empty third field marks a process row, whose second field is turned into a pid the
        // same way the parser does.
        if (fields[2].empty()) {
            current = NettopParser::pid(fields[1]);
        } else if (current == pid && fields[1].ends_with(remote) &&
                   std::stoull(fields[4]) >= sent) {
            return true;
        }
    }
    return false;
}

TEST(StandInToolParsingTests, ALoopbackTransferShowsUnderItsSenderAndIsNotCounted) {
    // 1 << 20 is 1048576 bytes. Snapshots are retaken until the sender's row shows at least that
    // many bytes.
    constexpr std::uint64_t size = 1 << 20;
    testing::LoopbackTransfer transfer(size);
    ASSERT_TRUE(transfer.started());
    const std::string remote = "<->127.0.0.1:" + std::to_string(transfer.port());
    std::string snapshot;
    const bool seen = testing::waitFor([&] {
        snapshot = Shell::nettop().value_or("");
        return showsConnection(snapshot, transfer.senderPid(), remote, size);
    });
    ASSERT_TRUE(seen) << snapshot;
    // Traffic to a loopback peer never counts against the plan.
    for (const auto& sample : NettopParser::parse(snapshot, std::nullopt)) {
        EXPECT_NE(sample.pid, transfer.senderPid()) << sample.connection;
    }
}

// A process whose main thread has ended while another thread sends: its connection shows under
// its pid, and the process table lists it under its executable's path.
TEST(StandInToolParsingTests, AProcessWhoseMainThreadEndedShowsWithItsConnectionUnderItsPath) {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A zeroed address leaves port 0, so bind picks a free loopback port and getsockname then
    // reads it back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_GE(listener, 0);
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string port = std::to_string(ntohs(address.sin_port));
    const std::string program =
        std::filesystem::canonical(std::string(TOLLWARD_TEST_HELPERS) + "/TrafficSender").string();
    const char* argv[] = {program.c_str(), "127.0.0.1", port.c_str(), "65536", "thread", nullptr};
    const pid_t sender = fork();
    ASSERT_GE(sender, 0);
    if (sender == 0) {
        // The child only execs; _exit(127) runs only if execv fails and skips the parent's
        // cleanup.
        execv(argv[0], const_cast<char* const*>(argv));
        _exit(127);
    }
    // The destructor runs on every exit from the test, failed ASSERTs included. It kills the
    // sender, reaps it so no zombie is left, and closes the listener.
    const struct Reaped {
        pid_t pid;
        int listener;
        ~Reaped() {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            close(listener);
        }
    } reaped{sender, listener};
    // On Linux, the leader's stat shows 'Z' once the main thread has exited while another thread
    // keeps the process alive.
    ASSERT_TRUE(testing::waitFor([&] {
        const auto stat = testing::ProcStat::of(std::to_string(sender));
        return stat && stat->state == 'Z';
    })) << "the main thread did not end";

    std::string snapshot;
    EXPECT_TRUE(testing::waitFor([&] {
        snapshot = Shell::nettop().value_or("");
        // A threshold of 1 accepts any row showing at least one byte sent.
        return showsConnection(snapshot, sender, "<->127.0.0.1:" + port, 1);
    })) << snapshot;
    ShellCommandRunner runner;
    const auto table = ProcessTable::parse(ProcessTable::capture(runner));
    const auto entry = table.find(sender);
    ASSERT_NE(entry, table.end());
    // The command must be the canonical path that was passed to execv.
    EXPECT_EQ(entry->second.command, program);
}

}  // namespace
}  // namespace tollward
