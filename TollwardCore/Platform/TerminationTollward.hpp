#pragma once

#include <functional>

namespace tollward {

// Ends the program on SIGTERM or SIGINT after running its clean-up on the main thread, so that
// apps it paused are resumed even when it is not quit normally.
//
// The two signals are blocked from the start of main, before any thread exists, so that every
// thread inherits the mask and none of them takes the default action; they then wait on a
// signalfd that the main loop watches. Children must be started with an empty signal mask.
class TerminationTollward {
public:
    using Cleanup = std::function<void()>;

    // Blocks SIGTERM and SIGINT in the calling thread. Call first thing in main.
    static bool blockSignals() noexcept;

    explicit TerminationTollward(Cleanup cleanup);
    // Keep it for the life of the program; once it is gone the signals end the program at once.
    ~TerminationTollward();
    TerminationTollward(const TerminationTollward&) = delete;
    TerminationTollward& operator=(const TerminationTollward&) = delete;
    TerminationTollward(TerminationTollward&&) = delete;
    TerminationTollward& operator=(TerminationTollward&&) = delete;

    // Opens the descriptor the signals arrive on; false when it cannot be opened. Once.
    bool install();

    // What the main loop watches for reading; -1 until installed.
    [[nodiscard]] int descriptor() const noexcept { return descriptor_; }

    // Called on the main thread when the descriptor is readable: on SIGTERM or SIGINT runs the
    // clean-up and ends the process with status 0.
    void handleReadable();

private:
    Cleanup cleanup_;
    int descriptor_ = -1;
};

}  // namespace tollward
