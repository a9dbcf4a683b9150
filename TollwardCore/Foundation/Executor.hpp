#pragma once

#include <cstdint>
#include <functional>

namespace tollward {

// Where work runs: the main thread, a background pool, and timers. The program runs it on its
// event loop and a thread pool; tests step a manual one deterministically.
class Executor {
public:
    using Task = std::function<void()>;
    using TimerId = std::uint64_t;

    virtual ~Executor() = default;

    // Runs the task on the main thread after the tasks already queued there.
    virtual void postToMain(Task task) = 0;
    // Runs the task on a background thread.
    virtual void runInBackground(Task task) = 0;
    // Runs the task once on a background thread after `seconds`; it cannot be called back.
    virtual void runInBackgroundAfter(double seconds, Task task) = 0;
    // Runs the task once on the main thread after `seconds`, unless cancelled first.
    virtual TimerId scheduleOnMain(double seconds, Task task) = 0;
    // Runs the task on the main thread every `interval` seconds until cancelled.
    virtual TimerId startRepeating(double interval, Task task) = 0;
    // Cancels a main-thread timer; unknown or finished timers are ignored.
    virtual void cancel(TimerId timer) = 0;
    // Seconds since the executor was made, as its timers count them: time awake, which no
    // change of the wall clock moves.
    [[nodiscard]] virtual double awakeSeconds() const = 0;
};

}  // namespace tollward
