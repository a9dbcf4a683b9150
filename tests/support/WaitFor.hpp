#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace tollward::testing {

// Polls until the predicate holds or the deadline passes; true when it held. For waits on
// real processes, with a generous deadline, in place of fixed sleeps.
inline bool waitFor(const std::function<bool()>& predicate,
                    std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace tollward::testing
