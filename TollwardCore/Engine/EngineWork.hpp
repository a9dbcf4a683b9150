#pragma once

#include <functional>
#include <memory>
#include <set>
#include <type_traits>
#include <utility>

#include "TollwardCore/Foundation/Executor.hpp"

namespace tollward {

// The work one owner hands to the executor, bound to the owner's life: when this object is
// destroyed its timers are cancelled, and anything that would come back to the main thread
// afterwards (a queued task, a one-shot timer, the completion of background work) does nothing.
// Created, used and destroyed on the main thread.
class EngineWork {
public:
    using Task = Executor::Task;
    using TimerId = Executor::TimerId;

    explicit EngineWork(Executor& executor);
    ~EngineWork();
    EngineWork(const EngineWork&) = delete;
    EngineWork& operator=(const EngineWork&) = delete;

    void postToMain(Task task);
    TimerId scheduleOnMain(double seconds, Task task);
    TimerId startRepeating(double interval, Task task);
    void cancel(TimerId timer);

    // Runs `work` on a background thread and hands its result to `completion` on the main
    // thread. `work` must use only what it holds: it runs even when the owner is gone.
    template <typename Work, typename Completion>
    void offMain(Work work, Completion completion) {
        using Result = std::invoke_result_t<Work&>;
        executor_.runInBackground([&executor = executor_, alive = std::weak_ptr<const bool>(alive_),
                                   work = std::move(work),
                                   completion = std::move(completion)]() mutable {
            auto result = std::make_shared<Result>(work());
            executor.postToMain([alive, completion = std::move(completion), result]() mutable {
                if (alive.lock()) {
                    completion(std::move(*result));
                }
            });
        });
    }

    // A callable that any thread may call with a value: it hands the value to `completion` on the
    // main thread, where nothing happens once the owner is gone.
    template <typename Value>
    [[nodiscard]] std::function<void(const Value&)> onMain(
        std::function<void(const Value&)> completion) const {
        return [&executor = executor_, alive = std::weak_ptr<const bool>(alive_),
                completion = std::move(completion)](const Value& value) {
            executor.postToMain([alive, completion, value] {
                if (alive.lock()) {
                    completion(value);
                }
            });
        };
    }

private:
    [[nodiscard]] Task guarded(Task task) const;

    Executor& executor_;
    std::shared_ptr<const bool> alive_;
    std::set<TimerId> timers_;
};

}  // namespace tollward
