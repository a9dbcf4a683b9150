// Runs four threads, each busy and asleep by turns, until it is killed: a stop sent to it finds
// its threads in every state.
// Usage: BusyThreads

#include <chrono>
#include <thread>
#include <vector>

namespace {

[[noreturn]] void work() {
    using Clock = std::chrono::steady_clock;
    for (;;) {
        const auto until = Clock::now() + std::chrono::microseconds(300);
        while (Clock::now() < until) {
        }
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
}

}  // namespace

int main(int argc, char**) {
    if (argc > 1) {
        return 2;
    }
    std::vector<std::thread> threads;
    for (int count = 0; count < 3; ++count) {
        threads.emplace_back(work);
    }
    work();
}
