// What each system tool stand-in costs per run, started through the program's own command
// runner while this process holds 0, 1,000 or 10,000 TCP sockets (the two ends of loopback
// connections, each a row of nettop's output): the wall time against the runner's time-outs
// of 20 s (nettop) and 4 s (everything else), and the tool's own CPU time. Beside them the
// floor for nettop, one socket-diagnostics dump in this process, the search for the sockets'
// processes in this process, and one metered pass of the program: route, netstat, nettop
// and ps.

#include "SystemTools/Support/SocketOwners.hpp"
#include "SystemTools/Support/TcpSockets.hpp"
#include "TollwardCore/Platform/Shell.hpp"
#include "TollwardCore/Platform/SystemToolPaths.hpp"
#include "TollwardCore/Sampling/ProcessTable.hpp"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using tollward::Shell::run;

// The tools of this build, or those in $TOLLWARD_BENCH_TOOLS_DIR (another build's, to compare).
const tollward::SystemToolPaths& tools() {
    static const auto paths = [] {
        const char* other = std::getenv("TOLLWARD_BENCH_TOOLS_DIR");
        return tollward::SystemToolPaths::standIns(
            other != nullptr && *other != '\0' ? other : TOLLWARD_SYSTEM_TOOLS_DIR);
    }();
    return paths;
}

// Loopback connections whose both ends this process holds: `sockets` descriptors in all.
class HeldSockets {
public:
    explicit HeldSockets(int sockets) : wanted_(sockets) {
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener < 0 ||
            bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener, 128) != 0 ||
            getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        for (int i = 0; i < sockets / 2; ++i) {
            const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (client >= 0) {
                fds_.push_back(client);
            }
            if (client < 0 ||
                connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
                break;
            }
            const int server = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (server >= 0) {
                fds_.push_back(server);
            }
            if (server < 0 || write(client, "x", 1) != 1) {
                break;
            }
        }
        close(listener);
    }
    ~HeldSockets() {
        for (const int fd : fds_) {
            close(fd);
        }
    }
    HeldSockets(const HeldSockets&) = delete;
    HeldSockets& operator=(const HeldSockets&) = delete;

    [[nodiscard]] int wanted() const { return wanted_; }
    [[nodiscard]] bool open() const { return fds_.size() == static_cast<std::size_t>(wanted_); }

private:
    int wanted_;
    std::vector<int> fds_;
};

// Holds `sockets` sockets until the next call asks for another number.
bool holdSockets(benchmark::State& state) {
    static std::unique_ptr<HeldSockets> held;
    const auto sockets = static_cast<int>(state.range(0));
    if (!held || held->wanted() != sockets) {
        held.reset();
        held = std::make_unique<HeldSockets>(sockets);
    }
    if (!held->open()) {
        state.SkipWithError("could not open the sockets");
    }
    return held->open();
}

double childCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct ToolRun {
    std::string path;
    std::vector<std::string> arguments;
    double timeout = tollward::Shell::defaultTimeout;
};

// Runs the tools one after another per iteration; the counters tell the last output's size
// and the tools' CPU time per iteration, in milliseconds.
void runTools(benchmark::State& state, const std::vector<ToolRun>& runs) {
    if (!holdSockets(state)) {
        return;
    }
    std::size_t bytes = 0;
    std::size_t rows = 0;
    const double cpuBefore = childCpuSeconds();
    for (auto _ : state) {
        for (const auto& tool : runs) {
            const auto output = run(tool.path, tool.arguments, tool.timeout);
            if (!output) {
                state.SkipWithError("a tool gave no output");
                return;
            }
            bytes = output->size();
            rows = static_cast<std::size_t>(std::count(output->begin(), output->end(), '\n'));
            benchmark::DoNotOptimize(bytes);
        }
    }
    state.counters["output_bytes"] = static_cast<double>(bytes);
    state.counters["lines"] = static_cast<double>(rows);
    state.counters["tool_cpu_ms"] =
        1000 * (childCpuSeconds() - cpuBefore) / static_cast<double>(state.iterations());
}

ToolRun nettop() {
    return {tools().nettop, tollward::Shell::nettopArguments, tollward::Shell::nettopTimeout};
}
ToolRun psTable() {
    return {tools().ps, tollward::ProcessTable::psArguments};
}
ToolRun route() {
    return {tools().route, {"-n", "get", "default"}};
}
ToolRun netstat() {
    return {tools().netstat, {"-ib", "-I", "lo"}};
}

void BM_nettop(benchmark::State& state) {
    runTools(state, {nettop()});
}

void BM_socketDiagnosticsDump(benchmark::State& state) {
    if (!holdSockets(state)) {
        return;
    }
    std::size_t count = 0;
    for (auto _ : state) {
        const auto sockets = tollward::tools::TcpSockets::all();
        if (!sockets) {
            state.SkipWithError("socket diagnostics unavailable");
            return;
        }
        count = sockets->size();
        benchmark::DoNotOptimize(count);
    }
    state.counters["sockets"] = static_cast<double>(count);
}

// The other half of nettop's work: finding the process of each socket of one dump.
void BM_socketOwners(benchmark::State& state) {
    if (!holdSockets(state)) {
        return;
    }
    const auto sockets = tollward::tools::TcpSockets::all();
    if (!sockets) {
        state.SkipWithError("socket diagnostics unavailable");
        return;
    }
    std::size_t found = 0;
    for (auto _ : state) {
        const auto owners = tollward::tools::SocketOwners::of(*sockets);
        found = static_cast<std::size_t>(
            std::count_if(owners.begin(), owners.end(), [](auto pid) { return pid != 0; }));
        benchmark::DoNotOptimize(found);
    }
    state.counters["sockets_found"] = static_cast<double>(found);
}

void BM_psTable(benchmark::State& state) {
    runTools(state, {psTable()});
}

void BM_psStartTime(benchmark::State& state) {
    runTools(state, {{tools().ps, {"-o", "lstart=", "-p", std::to_string(getpid())}}});
}

void BM_psParent(benchmark::State& state) {
    runTools(state, {{tools().ps, {"-o", "ppid=", "-p", std::to_string(getpid())}}});
}

void BM_route(benchmark::State& state) {
    runTools(state, {route()});
}

void BM_ifconfig(benchmark::State& state) {
    runTools(state, {{tools().ifconfig, {"lo"}}});
}

void BM_netstat(benchmark::State& state) {
    runTools(state, {netstat()});
}

void BM_networksetup(benchmark::State& state) {
    runTools(state, {{tools().networksetup, {"-listallhardwareports"}}});
}

// The tools of one metered pass.
void BM_meteredPass(benchmark::State& state) {
    runTools(state, {route(), netstat(), nettop(), psTable()});
}

void atEachSize(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(0)->Arg(1000)->UseRealTime()->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_meteredPass)->Apply(atEachSize);
BENCHMARK(BM_socketDiagnosticsDump)->Apply(atEachSize)->Arg(10000);
BENCHMARK(BM_socketOwners)->Apply(atEachSize)->Arg(10000);
BENCHMARK(BM_nettop)->Apply(atEachSize)->Arg(10000);
BENCHMARK(BM_psTable)->Apply(atEachSize);
BENCHMARK(BM_psStartTime)->Apply(atEachSize);
BENCHMARK(BM_psParent)->Apply(atEachSize);
BENCHMARK(BM_route)->Apply(atEachSize);
BENCHMARK(BM_ifconfig)->Apply(atEachSize);
BENCHMARK(BM_netstat)->Apply(atEachSize);
BENCHMARK(BM_networksetup)->Apply(atEachSize);
