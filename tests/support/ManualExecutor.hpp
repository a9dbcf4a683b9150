#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <utility>
#include <vector>

#include "TollwardCore/Foundation/Executor.hpp"

namespace tollward::testing {

// A single-threaded executor with its own virtual time: nothing runs until the test says so.
// Background work runs on the calling thread too, in the order it was submitted.
class ManualExecutor final : public Executor {
public:
    void postToMain(Task task) override;
    void runInBackground(Task task) override;
    void runInBackgroundAfter(double seconds, Task task) override;
    TimerId scheduleOnMain(double seconds, Task task) override;
    TimerId startRepeating(double interval, Task task) override;
    void cancel(TimerId timer) override;

    // Runs queued work, including work that it queues, until nothing is queued.
    void runUntilIdle();
    // Background work submitted from now on waits, as a slow pass would, until released; the
    // main thread's work and the timers go on meanwhile.
    void holdBackgroundWork() { holding_ = true; }
    // Queues the work held back, in submission order, and stops holding.
    void releaseBackgroundWork();
    // Moves virtual time forward, running each timer when its time comes, in time order.
    void advance(double seconds);

    // The virtual time.
    [[nodiscard]] double awakeSeconds() const noexcept override { return now_; }
    [[nodiscard]] std::size_t queuedCount() const noexcept { return queue_.size(); }
    [[nodiscard]] std::size_t timerCount() const noexcept { return timers_.size(); }
    // The intervals of the repeating timers, in the order they were started.
    [[nodiscard]] std::vector<double> repeatingIntervals() const;

private:
    struct Timer {
        double due;
        double interval;  // 0 for a one-shot timer
        Task task;
    };

    TimerId addTimer(double due, double interval, Task task);
    // The earliest timer due at or before `limit`, if any.
    [[nodiscard]] std::map<TimerId, Timer>::iterator nextDue(double limit);

    std::deque<Task> queue_;
    std::deque<Task> held_;
    bool holding_ = false;
    std::map<TimerId, Timer> timers_;
    TimerId nextId_ = 1;
    double now_ = 0.0;
};

}  // namespace tollward::testing
