#pragma once

// Services for an engine under a benchmark that touch nothing outside the process: no process
// exists, no queued work ever runs, and the state files go to a scratch directory.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "TollwardCore/Foundation/Clock.hpp"
#include "TollwardCore/Foundation/Executor.hpp"
#include "TollwardCore/Platform/CommandRunner.hpp"
#include "TollwardCore/Platform/ProcessSignals.hpp"

namespace tollward::bench {

// No tool answers.
class SilentCommands final : public CommandRunner {
public:
    std::optional<std::string> run(const std::string&, const std::vector<std::string>&,
                                   double) override {
        return std::nullopt;
    }
};

class NoProcesses final : public ProcessSignals {
public:
    bool send(std::int32_t, int) override { return false; }
    bool sendChecked(std::int32_t, int, const std::function<bool()>&) override { return false; }
    void release(std::int32_t) override {}
    bool isAlive(std::int32_t) override { return false; }
    bool mayBeStopped(std::int32_t) override { return false; }
    bool isStopped(std::int32_t) const override { return false; }
    std::optional<std::int32_t> launchDetached(const std::string&,
                                               const std::vector<std::string>&) override {
        return std::nullopt;
    }
    void endDetached(std::int32_t) override {}
    bool endEarlierDetached(std::int32_t, const std::function<bool()>&) override { return false; }
    std::int32_t ownPid() const override { return 80000; }
};

class IdleExecutor final : public Executor {
public:
    void postToMain(Task) override {}
    void runInBackground(Task) override {}
    void runInBackgroundAfter(double, Task) override {}
    TimerId scheduleOnMain(double, Task) override { return 0; }
    TimerId startRepeating(double, Task) override { return 0; }
    void cancel(TimerId) override {}
    // Its timers never run: no time passes.
    double awakeSeconds() const override { return 0.0; }
};

// Holds the background work back until asked to run it; nothing else ever runs.
class HoldingExecutor final : public Executor {
public:
    void postToMain(Task) override {}
    void runInBackground(Task task) override { held_.push_back(std::move(task)); }
    void runInBackgroundAfter(double, Task) override {}
    TimerId scheduleOnMain(double, Task) override { return 0; }
    TimerId startRepeating(double, Task) override { return 0; }
    void cancel(TimerId) override {}
    // Its timers never run: no time passes.
    double awakeSeconds() const override { return 0.0; }

    void runHeldWork() {
        while (!held_.empty()) {
            const Task task = std::move(held_.front());
            held_.erase(held_.begin());
            task();
        }
    }

private:
    std::vector<Task> held_;
};

// 2024-03-15 12:00:00 UTC until moved on.
class SettableClock final : public Clock {
public:
    Date now() const override { return now_; }
    void set(Date now) { now_ = now; }

private:
    Date now_ = Date::fromUnixTime(1710504000.0);
};

// A fresh directory under the temporary directory, removed with its files.
class ScratchDirectory {
public:
    ScratchDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tollward-bench-XXXXXX");
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~ScratchDirectory() {
        if (path_) {
            std::error_code ignored;
            std::filesystem::remove_all(*path_, ignored);
        }
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    // Absent when none could be made.
    [[nodiscard]] const std::optional<std::filesystem::path>& path() const noexcept {
        return path_;
    }

private:
    std::optional<std::filesystem::path> path_;
};

}  // namespace tollward::bench
