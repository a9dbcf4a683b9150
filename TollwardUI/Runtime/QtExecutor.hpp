#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <unordered_map>

#include "TollwardCore/Foundation/Executor.hpp"

namespace tollward {

// The program's executor: main-thread work and timers run on Qt's event loop, background work
// on a pool of its own. Create it on the main thread after the application object. Posting and
// background work may come from any thread; timers are started and cancelled on the main thread.
class QtExecutor final : public Executor {
public:
    QtExecutor();
    ~QtExecutor() override;
    QtExecutor(const QtExecutor&) = delete;
    QtExecutor& operator=(const QtExecutor&) = delete;

    void postToMain(Task task) override;
    void runInBackground(Task task) override;
    void runInBackgroundAfter(double seconds, Task task) override;
    TimerId scheduleOnMain(double seconds, Task task) override;
    TimerId startRepeating(double interval, Task task) override;
    void cancel(TimerId timer) override;
    [[nodiscard]] double awakeSeconds() const override;

    // Stops every timer, refuses new work and waits for the background work already running.
    // Main-thread work that is still queued is dropped. Called before exit; the destructor
    // calls it too.
    void shutDown();

    // Qt takes timer intervals in whole milliseconds; negative or NaN seconds count as none.
    [[nodiscard]] static int milliseconds(double seconds) noexcept;

private:
    TimerId addTimer(double seconds, bool repeating, Task task);

    std::atomic<bool> stopped_{false};
    // The monotonic clock, which stands still while the machine sleeps, as Qt's timers do.
    QElapsedTimer awake_;
    QThreadPool pool_;
    // Main-thread work and timers belong to this object, so they go with it.
    QObject* mainContext_;
    std::unordered_map<TimerId, QTimer*> timers_;
    TimerId nextTimer_ = 1;
};

}  // namespace tollward
