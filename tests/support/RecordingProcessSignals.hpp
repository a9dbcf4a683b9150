#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "TollwardCore/Platform/ProcessSignals.hpp"

namespace tollward::testing {

// Made-up processes that take signals as real ones would, so nothing real is ever signalled.
// Records every signal asked for and every detached launch. A process stopped through
// `sendChecked` is held, as the system's signals hold it: its pid passed on to another process
// (`endProcess`, then `addProcess`) no longer counts as it. A launched program runs as a process
// of its own until it is ended.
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

    // A running process; `startTime` is what `ps -o lstart=` prints for it, `command` what
    // `ps -o command=` prints ("" prints nothing).
    void addProcess(std::int32_t pid, std::string startTime = "Mon Mar  4 09:00:00 2024",
                    std::string command = "");
    // The process exits by itself.
    void endProcess(std::int32_t pid);
    // Another program stops or continues the process, as an earlier run, a resume shell's
    // script or a `kill -CONT` from a terminal does: a hold of it stays, and no signal of ours
    // is recorded.
    void stopFromOutside(std::int32_t pid) { setStopped(pid, true); }
    void continueFromOutside(std::int32_t pid) { setStopped(pid, false); }
    // The process stays after SIGTERM, as one that ignores it would.
    void ignoreTerminate(std::int32_t pid);
    // The process refuses every signal, as another user's would.
    void refuseSignals(std::int32_t pid);
    // Detached launches fail from now on, as when no shell can be started (or, with `false`, no
    // longer do).
    void failLaunches(bool fail = true) { launchesFail_ = fail; }
    // Called with the pid and the signal before each signal is sent.
    void onSignal(std::function<void(std::int32_t pid, int signo)> watcher) {
        watcher_ = std::move(watcher);
    }
    // The launches running now, by pid: their path and arguments joined by spaces.
    [[nodiscard]] std::map<std::int32_t, std::string> runningLaunches() const;

    [[nodiscard]] std::optional<std::string> startTime(std::int32_t pid) const;
    // A launched program's is its path and arguments joined by spaces.
    [[nodiscard]] std::optional<std::string> command(std::int32_t pid) const;
    // Stopped by a signal of ours or from outside.
    [[nodiscard]] bool isStopped(std::int32_t pid) const override;
    [[nodiscard]] const std::vector<Signal>& signals() const noexcept { return signals_; }
    [[nodiscard]] const std::vector<Launch>& launches() const noexcept { return launches_; }
    // The pids of the launches ended, in order; a launch's pid is `firstLaunchPid` + its index.
    [[nodiscard]] const std::vector<std::int32_t>& endedLaunches() const noexcept {
        return endedLaunches_;
    }
    // The programs of earlier runs ended through `endEarlierDetached`, in order.
    [[nodiscard]] const std::vector<std::int32_t>& endedEarlier() const noexcept {
        return endedEarlier_;
    }
    // The pids of stopped processes let go of without a signal, in order.
    [[nodiscard]] const std::vector<std::int32_t>& released() const noexcept { return released_; }
    // The pids held now.
    [[nodiscard]] std::vector<std::int32_t> held() const;
    static constexpr std::int32_t firstLaunchPid = 90000;
    // Past every pid the tests make up, so no made-up process is the program itself.
    static constexpr std::int32_t programPid = 80000;
    // What `ps -o lstart=` prints for the launch of that index.
    [[nodiscard]] static std::string launchStart(std::size_t index);

    // Refused below pid 1 and for processes that do not exist; SIGKILL and SIGTERM end the
    // process, SIGSTOP and SIGCONT stop and continue it. SIGCONT to a held pid reaches the held
    // process or nothing, and lets go of it.
    [[nodiscard]] bool send(std::int32_t pid, int signo) override;
    // A process that `isSame` disowns is not signalled; the refusal is recorded.
    [[nodiscard]] bool sendChecked(std::int32_t pid, int signo,
                                   const std::function<bool()>& isSame) override;
    void release(std::int32_t pid) override;
    [[nodiscard]] bool isAlive(std::int32_t pid) override;
    // A stop takes at once: true only for a stopped process.
    [[nodiscard]] bool mayBeStopped(std::int32_t pid) override;
    [[nodiscard]] std::optional<std::int32_t> launchDetached(
        const std::string& path, const std::vector<std::string>& arguments) override;
    void endDetached(std::int32_t pid) override;
    // Asks `isSame` of any process that has the pid, also of one no real run would end.
    [[nodiscard]] bool endEarlierDetached(std::int32_t pid,
                                          const std::function<bool()>& isSame) override;
    [[nodiscard]] std::int32_t ownPid() const override { return programPid; }

private:
    struct Process {
        std::string startTime;
        std::string command;
        // Tells this process from a later one under the same pid.
        std::uint64_t serial = 0;
        bool stopped = false;
        bool ignoresTerminate = false;
        bool refusesSignals = false;
    };

    void setStopped(std::int32_t pid, bool stopped);
    // Whether the pid names the process held under it, or any process when none is held.
    [[nodiscard]] bool isHeldOrFree(std::int32_t pid) const;

    std::map<std::int32_t, Process> processes_;
    std::uint64_t nextSerial_ = 1;
    // The serial of each held process, by pid.
    std::map<std::int32_t, std::uint64_t> held_;
    std::vector<Signal> signals_;
    std::vector<Launch> launches_;
    std::vector<std::int32_t> endedLaunches_;
    std::vector<std::int32_t> endedEarlier_;
    std::vector<std::int32_t> released_;
    bool launchesFail_ = false;
    std::function<void(std::int32_t, int)> watcher_;
};

}  // namespace tollward::testing
