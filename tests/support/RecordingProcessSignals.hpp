#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "TollwardCore/Platform/ProcessSignals.hpp"

namespace tollward::testing {

// Made-up processes that take signals as real ones would, so nothing real is ever signalled.
// Records every signal asked for and every detached launch.
class RecordingProcessSignals final : public ProcessSignals {
public:
    struct Signal {
        std::int32_t pid;
        int signo;
        bool accepted;
        bool operator==(const Signal&) const = default;
    };
    struct Launch {
        std::string path;
        std::vector<std::string> arguments;
        bool operator==(const Launch&) const = default;
    };

    // A running process; `startTime` is what `ps -o lstart=` prints for it.
    void addProcess(std::int32_t pid, std::string startTime = "Mon Mar  4 09:00:00 2024");
    // The process exits by itself.
    void endProcess(std::int32_t pid);
    // The process stays after SIGTERM, as one that ignores it would.
    void ignoreTerminate(std::int32_t pid);
    // Detached launches fail from now on, as when no shell can be started.
    void failLaunches() { launchesFail_ = true; }

    [[nodiscard]] std::optional<std::string> startTime(std::int32_t pid) const;
    [[nodiscard]] bool isStopped(std::int32_t pid) const;
    [[nodiscard]] const std::vector<Signal>& signals() const noexcept { return signals_; }
    [[nodiscard]] const std::vector<Launch>& launches() const noexcept { return launches_; }
    // The pids of the launches ended, in order; a launch's pid is `firstLaunchPid` + its index.
    [[nodiscard]] const std::vector<std::int32_t>& endedLaunches() const noexcept {
        return endedLaunches_;
    }
    static constexpr std::int32_t firstLaunchPid = 90000;

    // Refused below pid 1 and for processes that do not exist; SIGKILL and SIGTERM end the
    // process, SIGSTOP and SIGCONT stop and continue it.
    [[nodiscard]] bool send(std::int32_t pid, int signo) override;
    // A process that `isSame` disowns is not signalled; the refusal is recorded.
    [[nodiscard]] bool sendChecked(std::int32_t pid, int signo,
                                   const std::function<bool()>& isSame) override;
    [[nodiscard]] bool isAlive(std::int32_t pid) override;
    [[nodiscard]] std::optional<std::int32_t> launchDetached(
        const std::string& path, const std::vector<std::string>& arguments) override;
    void endDetached(std::int32_t pid) override { endedLaunches_.push_back(pid); }

private:
    struct Process {
        std::string startTime;
        bool stopped = false;
        bool ignoresTerminate = false;
    };

    std::map<std::int32_t, Process> processes_;
    std::vector<Signal> signals_;
    std::vector<Launch> launches_;
    std::vector<std::int32_t> endedLaunches_;
    bool launchesFail_ = false;
};

}  // namespace tollward::testing
