/*
 * Runs an executor's work on the calling thread under a virtual clock. Posted work and background
 * work go into one FIFO queue, with background work diverted to a held queue while holding is on.
 * Timers live in a map keyed by an increasing id. `advance` alternates between draining the queue
 * and firing the earliest due timer.
 */
#include "tests/support/ManualExecutor.hpp"

#include <algorithm>

namespace tollward::testing {

void ManualExecutor::postToMain(Task task) {
    queue_.push_back(std::move(task));
}

void ManualExecutor::runInBackground(Task task) {
    (holding_ ? held_ : queue_).push_back(std::move(task));
}

void ManualExecutor::releaseBackgroundWork() {
    holding_ = false;
    while (!held_.empty()) {
        queue_.push_back(std::move(held_.front()));
        held_.pop_front();
    }
}

std::vector<double> ManualExecutor::repeatingIntervals() const {
    std::vector<double> intervals;
    for (const auto& [id, timer] : timers_) {
        if (timer.interval > 0) {
            intervals.push_back(timer.interval);
        }
    }
    return intervals;
}

void ManualExecutor::runInBackgroundAfter(double seconds, Task task) {
    // A negative delay is clamped to zero, so the timer is due at the current virtual time.
    addTimer(now_ + std::max(0.0, seconds), 0.0, std::move(task));
}

Executor::TimerId ManualExecutor::scheduleOnMain(double seconds, Task task) {
    return addTimer(now_ + std::max(0.0, seconds), 0.0, std::move(task));
}

Executor::TimerId ManualExecutor::startRepeating(double interval, Task task) {
    // A non-positive interval would fire forever within one instant.
    const double step = std::max(interval, 1e-3);
    return addTimer(now_ + step, step, std::move(task));
}

void ManualExecutor::cancel(TimerId timer) {
    timers_.erase(timer);
}

void ManualExecutor::runUntilIdle() {
    while (!queue_.empty()) {
        Task task = std::move(queue_.front());
        queue_.pop_front();
        task();
    }
}

void ManualExecutor::advance(double seconds) {
    const double target = now_ + std::max(0.0, seconds);
    runUntilIdle();
    // nextDue is scanned again after every task, so timers that a task adds within the target also
    // fire in this call. Among equal due times the lowest id, the earliest created, goes first.
    for (auto due = nextDue(target); due != timers_.end(); due = nextDue(target)) {
        // max keeps virtual time from moving backwards.
        now_ = std::max(now_, due->second.due);
        // The task is copied before its timer is erased or rescheduled, so it may cancel its own
        // timer or add new ones while it runs.
        Task task = due->second.task;
        // A repeating timer is moved on before it runs. For example, a 10-second timer started at
        // 0 fires at 10 and 20 during advance(25) and is next due at 30.
        if (due->second.interval > 0) {
            due->second.due += due->second.interval;
        } else {
            timers_.erase(due);
        }
        task();
        runUntilIdle();
    }
    // Time ends at the target even when no timer fell on it.
    now_ = target;
}

Executor::TimerId ManualExecutor::addTimer(double due, double interval, Task task) {
    const TimerId id = nextId_++;
    timers_.emplace(id, Timer{due, interval, std::move(task)});
    return id;
}

std::map<Executor::TimerId, ManualExecutor::Timer>::iterator ManualExecutor::nextDue(double limit) {
    auto earliest = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (it->second.due <= limit &&
            (earliest == timers_.end() || it->second.due < earliest->second.due)) {
            earliest = it;
        }
    }
    return earliest;
}

}  // namespace tollward::testing
