#include "TollwardUI/Runtime/QtExecutor.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace tollward {

namespace {

// A save held up by a slow disk, a pass, a lookup and an update check each hold a thread for as
// long as they take: on a machine with fewer cores, none of them must wait for another.
constexpr int fewestBackgroundThreads = 4;

}  // namespace

QtExecutor::QtExecutor() : mainContext_(new QObject) {
    awake_.start();
    pool_.setMaxThreadCount(std::max(pool_.maxThreadCount(), fewestBackgroundThreads));
}

QtExecutor::~QtExecutor() {
    shutDown();
    delete mainContext_;
}

void QtExecutor::shutDown() {
    stopped_ = true;
    for (const auto& [id, timer] : timers_) {
        timer->stop();
        timer->deleteLater();
    }
    timers_.clear();
    pool_.waitForDone();
}

int QtExecutor::milliseconds(double seconds) noexcept {
    if (!(seconds > 0.0)) {
        return 0;
    }
    const double value = std::ceil(seconds * 1000.0);
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    return static_cast<int>(value);
}

void QtExecutor::postToMain(Task task) {
    if (stopped_) {
        return;
    }
    QMetaObject::invokeMethod(
        mainContext_,
        [this, task = std::move(task)] {
            if (!stopped_) {
                task();
            }
        },
        Qt::QueuedConnection);
}

void QtExecutor::runInBackground(Task task) {
    if (stopped_) {
        return;
    }
    pool_.start(std::move(task));
}

void QtExecutor::runInBackgroundAfter(double seconds, Task task) {
    // The delay is kept by a timer on the main loop, which may be reached from any thread.
    postToMain([this, seconds, task = std::move(task)]() mutable {
        QTimer::singleShot(
            milliseconds(seconds), mainContext_,
            [this, task = std::move(task)]() mutable { runInBackground(std::move(task)); });
    });
}

Executor::TimerId QtExecutor::scheduleOnMain(double seconds, Task task) {
    return addTimer(seconds, false, std::move(task));
}

Executor::TimerId QtExecutor::startRepeating(double interval, Task task) {
    // A zero interval would fire at every turn of the loop.
    return addTimer(std::max(interval, 1e-3), true, std::move(task));
}

Executor::TimerId QtExecutor::addTimer(double seconds, bool repeating, Task task) {
    const TimerId id = nextTimer_++;
    if (stopped_) {
        return id;
    }
    auto* timer = new QTimer(mainContext_);
    timer->setSingleShot(!repeating);
    timer->setInterval(milliseconds(seconds));
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, repeating, task = std::move(task)] {
        if (!repeating) {
            cancel(id);
        }
        task();
    });
    timers_.emplace(id, timer);
    timer->start();
    return id;
}

void QtExecutor::cancel(TimerId timer) {
    const auto found = timers_.find(timer);
    if (found == timers_.end()) {
        return;
    }
    found->second->stop();
    // The timer may be the one whose task is running right now.
    found->second->deleteLater();
    timers_.erase(found);
}

double QtExecutor::awakeSeconds() const {
    return static_cast<double>(awake_.nsecsElapsed()) / 1e9;
}

}  // namespace tollward
