// Waits on its main loop until SIGTERM or SIGINT, then records where its clean-up ran.
// Usage: TerminationProbe <directory>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "TollwardCore/Persistence.hpp"
#include "TollwardCore/TerminationTollward.hpp"

int main(int argc, char** argv) {
    using tollward::TerminationTollward;
    if (argc != 2) {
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
    std::puts("ready");
    std::fflush(stdout);
    for (;;) {
        pollfd watched{termination.descriptor(), POLLIN, 0};
        if (poll(&watched, 1, -1) > 0) {
            termination.handleReadable();
        }
    }
}
