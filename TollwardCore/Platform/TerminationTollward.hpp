#pragma once

#include <functional>

namespace tollward {

// Ends the program on SIGTERM, SIGINT or SIGHUP after running its clean-up on the main thread,
// so that apps it paused are resumed even when it is not quit normally (a hang-up comes with
// the end of the session).
//
// The signals are blocked from the start of main, before any thread exists, so that every
// thread inherits the mask and none of them takes the default action; they then wait on a
// signalfd that the main loop watches. Children must be started with an empty signal mask.
class TerminationTollward {
public:
    using Cleanup = std::function<void()>;
    // What ends the process once the clean-up has run.
    using Ending = std::function<void()>;

    // Blocks the signals in the calling thread. Call first thing in main.
    static bool blockSignals() noexcept;

    // Without an ending, the process exits with status 0 right after the clean-up; a program
    // with an event loop passes one that leaves the loop, so that it ends the ordinary way.
    explicit TerminationTollward(Cleanup cleanup, Ending ending = {});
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

    // Called on the main thread when the descriptor is readable: on one of the signals runs the
    // clean-up, then the ending.
    void handleReadable();

private:
    Cleanup cleanup_;
    Ending ending_;
    int descriptor_ = -1;
};

}  // namespace tollward
