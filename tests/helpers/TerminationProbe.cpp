// Waits on its main loop until SIGTERM, SIGINT or SIGHUP, then records where its clean-up ran. With
// "released", it drops its handling again before waiting. With
// "children", it first records the blocked-signal mask of a tool run and of a detached shell.
// Usage: TerminationProbe <directory> [children | released]

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "TollwardCore/Platform/Shell.hpp"
#include "TollwardCore/Platform/SystemProcessSignals.hpp"
#include "TollwardCore/Platform/TerminationTollward.hpp"
#include "TollwardCore/Storage/Persistence.hpp"

int main(int argc, char** argv) {
    using tollward::TerminationTollward;
    if (argc != 2 && argc != 3) {
        return 2;
    }
    TerminationTollward::blockSignals();
    // A thread started afterwards, like the program's worker pool, must not take the signals.
    std::thread([] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::hours(1));
        }
    }).detach();

    const std::filesystem::path directory = argv[1];
    TerminationTollward termination([&] {
        const bool onMain = syscall(SYS_gettid) == getpid();
        tollward::Persistence::saveBytes(onMain ? "main" : "other", "cleanup.txt", directory);
    });
    if (!termination.install()) {
        return 3;
    }
    if (argc == 3 && std::string(argv[2]) == "children") {
        const std::string grep = "grep SigBlk /proc/self/status";
        const auto tool = tollward::Shell::run("/bin/sh", {"-c", grep}, 10.0);
        tollward::Persistence::saveBytes(tool.value_or("failed"), "tool.txt", directory);
        tollward::SystemProcessSignals signals;
        if (!signals.launchDetached(
                "/bin/sh", {"-c", grep + " > '" + directory.string() + "/detached.txt'"})) {
            return 4;
        }
    }
    if (argc == 3 && std::string(argv[2]) == "released") {
        {
            TerminationTollward released([] {});
            released.install();
        }
        std::puts("ready");
        std::fflush(stdout);
        for (;;) {
            pause();
        }
    }
    std::puts("ready");
    std::fflush(stdout);
    for (;;) {
        pollfd watched{termination.descriptor(), POLLIN, 0};
        if (poll(&watched, 1, -1) > 0) {
            termination.handleReadable();
        }
    }
}
