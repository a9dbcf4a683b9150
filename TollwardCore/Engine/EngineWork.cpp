/*
 * Wraps an Executor so every task it posts or schedules checks a shared token first. Destroying
 * the owner drops the token, so pending tasks do nothing. Timer ids are tracked so the destructor
 * can cancel the ones still scheduled.
 */
#include "TollwardCore/Engine/EngineWork.hpp"

namespace tollward {

EngineWork::EngineWork(Executor& executor)
    : executor_(executor), alive_(std::make_shared<const bool>(true)) {}

EngineWork::~EngineWork() {
    // Covers repeating timers and one-shots not yet fired; fired one-shots already removed
    // themselves.
    for (const TimerId timer : timers_) {
        executor_.cancel(timer);
    }
}

Executor::Task EngineWork::guarded(Task task) const {
    // The task is called only while the owner exists, and always on whatever thread the executor
    // runs it.
    return [alive = std::weak_ptr<const bool>(alive_), task = std::move(task)] {
        if (alive.lock()) {
            task();
        }
    };
}

void EngineWork::postToMain(Task task) {
    executor_.postToMain(guarded(std::move(task)));
}

Executor::TimerId EngineWork::scheduleOnMain(double seconds, Task task) {
    // The id is known only once scheduled; the task reads it when it fires, by then set.
    auto id = std::make_shared<TimerId>(0);
    const TimerId timer =
        executor_.scheduleOnMain(seconds, guarded([this, id, task = std::move(task)] {
                                     // Runs only while the owner exists, so this still refers to
                                     // it. Removing the id keeps the destructor from cancelling a
                                     // spent timer.
                                     timers_.erase(*id);
                                     task();
                                 }));
    *id = timer;
    timers_.insert(timer);
    return timer;
}

Executor::TimerId EngineWork::startRepeating(double interval, Task task) {
    // Stays in timers_ until cancel or destruction.
    const TimerId timer = executor_.startRepeating(interval, guarded(std::move(task)));
    timers_.insert(timer);
    return timer;
}

void EngineWork::cancel(TimerId timer) {
    // Removed first, so a task cancelled here is never cancelled again at destruction.
    timers_.erase(timer);
    executor_.cancel(timer);
}

}  // namespace tollward
