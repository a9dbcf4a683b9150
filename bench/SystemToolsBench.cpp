// How long each system tool stand-in takes to answer, run through the program's own command
// runner while this process holds a thousand TCP sockets (500 loopback connections), against
// the runner's time-outs of 20 s (nettop) and 4 s (everything else).

#include "TollwardCore/Platform/Shell.hpp"
#include "TollwardCore/Platform/SystemToolPaths.hpp"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using tollward::Shell::run;

constexpr int connectionCount = 500;

const tollward::SystemToolPaths& tools() {
    static const auto paths = tollward::SystemToolPaths::standIns(TOLLWARD_SYSTEM_TOOLS_DIR);
    return paths;
}

// Opens the connections once, for the whole run.
class ThousandSockets {
public:
    ThousandSockets() {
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
            listen(listener, connectionCount) != 0 ||
            getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        for (int i = 0; i < connectionCount; ++i) {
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
    ~ThousandSockets() {
        for (const int fd : fds_) {
            close(fd);
        }
    }
    ThousandSockets(const ThousandSockets&) = delete;
    ThousandSockets& operator=(const ThousandSockets&) = delete;

    [[nodiscard]] bool open() const { return fds_.size() == 2 * connectionCount; }

private:
    std::vector<int> fds_;
};

bool holdSockets() {
    static const ThousandSockets sockets;
    return sockets.open();
}

void runTool(benchmark::State& state, const std::string& path,
             const std::vector<std::string>& arguments, double timeout) {
    if (!holdSockets()) {
        state.SkipWithError("could not open a thousand sockets");
        return;
    }
    std::size_t bytes = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        const auto output = run(path, arguments, timeout);
        if (!output) {
            state.SkipWithError("the tool gave no output");
            return;
        }
        bytes = output->size();
        rows = static_cast<std::size_t>(std::count(output->begin(), output->end(), '\n'));
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["output_bytes"] = static_cast<double>(bytes);
    state.counters["lines"] = static_cast<double>(rows);
    state.counters["timeout_s"] = timeout;
}

void BM_nettop(benchmark::State& state) {
    runTool(state, tools().nettop, tollward::Shell::nettopArguments,
            tollward::Shell::nettopTimeout);
}

void BM_psTable(benchmark::State& state) {
    runTool(state, tools().ps, {"-axo", "pid=,uid=,pgid=,comm="}, tollward::Shell::defaultTimeout);
}

void BM_psStartTime(benchmark::State& state) {
    runTool(state, tools().ps, {"-o", "lstart=", "-p", std::to_string(getpid())},
            tollward::Shell::defaultTimeout);
}

void BM_psParent(benchmark::State& state) {
    runTool(state, tools().ps, {"-o", "ppid=", "-p", std::to_string(getpid())},
            tollward::Shell::defaultTimeout);
}

void BM_route(benchmark::State& state) {
    runTool(state, tools().route, {"-n", "get", "default"}, tollward::Shell::defaultTimeout);
}

void BM_ifconfig(benchmark::State& state) {
    runTool(state, tools().ifconfig, {"lo"}, tollward::Shell::defaultTimeout);
}

void BM_netstat(benchmark::State& state) {
    runTool(state, tools().netstat, {"-ib", "-I", "lo"}, tollward::Shell::defaultTimeout);
}

void BM_networksetup(benchmark::State& state) {
    runTool(state, tools().networksetup, {"-listallhardwareports"},
            tollward::Shell::defaultTimeout);
}

}  // namespace

BENCHMARK(BM_nettop)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_psTable)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_psStartTime)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_psParent)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_route)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ifconfig)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_netstat)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_networksetup)->UseRealTime()->Unit(benchmark::kMillisecond);
