/*
 * Fakes the process table and signal delivery for the engine. Processes are kept by pid, each with
 * a start time, a command, stop and signal flags, and a serial that grows with each addProcess, so
 * a pid reused by a new process is told apart from an earlier one. A hold maps a pid to the serial
 * of the process that a checked SIGSTOP stopped. While that pid belongs to another process,
 * signals to it are refused and it does not count as alive. Signal attempts, launches, releases
 * and ended launches are recorded for the test.
 */
#include "tests/support/RecordingProcessSignals.hpp"

#include <csignal>
#include <utility>

namespace tollward::testing {

void RecordingProcessSignals::addProcess(std::int32_t pid, std::string startTime,
                                         std::string command) {
    // Replaces any entry at the pid, flags included, and gives it a new serial, which invalidates
    // a hold on the earlier process.
    processes_[pid] = Process{std::move(startTime), std::move(command), nextSerial_++};
}

void RecordingProcessSignals::endProcess(std::int32_t pid) {
    processes_.erase(pid);
}

void RecordingProcessSignals::setStopped(std::int32_t pid, bool stopped) {
    const auto found = processes_.find(pid);
    if (found != processes_.end()) {
        found->second.stopped = stopped;
    }
}

void RecordingProcessSignals::ignoreTerminate(std::int32_t pid) {
    const auto found = processes_.find(pid);
    if (found != processes_.end()) {
        found->second.ignoresTerminate = true;
    }
}

void RecordingProcessSignals::refuseSignals(std::int32_t pid) {
    const auto found = processes_.find(pid);
    if (found != processes_.end()) {
        found->second.refusesSignals = true;
    }
}

std::map<std::int32_t, std::string> RecordingProcessSignals::runningLaunches() const {
    std::map<std::int32_t, std::string> running;
    for (std::size_t index = 0; index < launches_.size(); ++index) {
        // Launch pids follow from the index, and a failed launch still uses up its index and pid.
        const auto pid = firstLaunchPid + static_cast<std::int32_t>(index);
        if (const auto found = processes_.find(pid); found != processes_.end()) {
            running.emplace(pid, found->second.command);
        }
    }
    return running;
}

std::optional<std::string> RecordingProcessSignals::startTime(std::int32_t pid) const {
    const auto found = processes_.find(pid);
    if (found == processes_.end()) {
        return std::nullopt;
    }
    return found->second.startTime;
}

std::optional<std::string> RecordingProcessSignals::command(std::int32_t pid) const {
    const auto found = processes_.find(pid);
    // An empty command reads as absent.
    if (found == processes_.end() || found->second.command.empty()) {
        return std::nullopt;
    }
    return found->second.command;
}

bool RecordingProcessSignals::isStopped(std::int32_t pid) const {
    const auto found = processes_.find(pid);
    return found != processes_.end() && found->second.stopped;
}

std::vector<std::int32_t> RecordingProcessSignals::held() const {
    std::vector<std::int32_t> pids;
    for (const auto& [pid, serial] : held_) {
        pids.push_back(pid);
    }
    return pids;
}

std::string RecordingProcessSignals::launchStart(std::size_t index) {
    return "launch " + std::to_string(index);
}

bool RecordingProcessSignals::isHeldOrFree(std::int32_t pid) const {
    const auto held = held_.find(pid);
    const auto found = processes_.find(pid);
    // False only when a hold exists and the pid is gone or now belongs to another process. For
    // example, a pid held at serial 3, then ended and added again at serial 7, refuses signals.
    return held == held_.end() ||
           (found != processes_.end() && found->second.serial == held->second);
}

bool RecordingProcessSignals::send(std::int32_t pid, int signo) {
    if (watcher_) {
        // The watcher sees every attempt, refused ones included.
        watcher_(pid, signo);
    }
    // A pid below 1 is never found, so such a signal is recorded as refused.
    const auto found = pid >= 1 ? processes_.find(pid) : processes_.end();
    const bool accepted =
        found != processes_.end() && isHeldOrFree(pid) && !found->second.refusesSignals;
    if (signo == SIGCONT) {
        // SIGCONT drops the hold whether or not the signal is accepted.
        held_.erase(pid);
    }
    signals_.push_back({pid, signo, accepted});
    if (!accepted) {
        return false;
    }
    Process& process = found->second;
    // An accepted SIGKILL ends the process; SIGTERM ends it unless it ignores SIGTERM.
    if (signo == SIGKILL || (signo == SIGTERM && !process.ignoresTerminate)) {
        processes_.erase(found);
    } else if (signo == SIGSTOP) {
        process.stopped = true;
    } else if (signo == SIGCONT) {
        process.stopped = false;
    }
    return true;
}

bool RecordingProcessSignals::sendChecked(std::int32_t pid, int signo,
                                          const std::function<bool()>& isSame) {
    const auto found = pid >= 1 ? processes_.find(pid) : processes_.end();
    if (found == processes_.end() || !isSame()) {
        signals_.push_back({pid, signo, false});
        return false;
    }
    // The process with the pid now is signalled; a hold of an earlier one stays unless this
    // stop replaces it.
    const std::uint64_t serial = found->second.serial;
    // Taking the earlier hold out lets send treat the pid as free, so the current process is
    // reached.
    auto earlier = held_.extract(pid);
    const bool sent = send(pid, signo);
    if (sent && signo == SIGSTOP) {
        held_[pid] = serial;
    } else if (earlier) {
        // The earlier hold is put back after any signal other than a successful stop.
        held_.insert(std::move(earlier));
    }
    return sent;
}

void RecordingProcessSignals::release(std::int32_t pid) {
    // Only pids that had a hold are recorded as released.
    if (held_.erase(pid) > 0) {
        released_.push_back(pid);
    }
}

bool RecordingProcessSignals::isAlive(std::int32_t pid) {
    return pid >= 1 && processes_.contains(pid) && isHeldOrFree(pid);
}

bool RecordingProcessSignals::mayBeStopped(std::int32_t pid) {
    return isStopped(pid);
}

std::optional<std::int32_t> RecordingProcessSignals::launchDetached(
    const std::string& path, const std::vector<std::string>& arguments) {
    // Recorded before the failure check, so failed attempts are listed too.
    launches_.push_back({path, arguments});
    if (launchesFail_) {
        return std::nullopt;
    }
    const std::size_t index = launches_.size() - 1;
    const auto pid = firstLaunchPid + static_cast<std::int32_t>(index);
    // The command is the path and arguments joined by spaces. For example, path /bin/app with
    // argument -a at index 0 becomes "/bin/app -a" with start time "launch 0".
    std::string command = path;
    for (const std::string& argument : arguments) {
        command += " " + argument;
    }
    addProcess(pid, launchStart(index), std::move(command));
    return pid;
}

void RecordingProcessSignals::endDetached(std::int32_t pid) {
    // Recorded even when no such process exists.
    endedLaunches_.push_back(pid);
    processes_.erase(pid);
}

bool RecordingProcessSignals::endEarlierDetached(std::int32_t pid,
                                                 const std::function<bool()>& isSame) {
    // isSame is asked only when the pid is alive.
    if (!isAlive(pid) || !isSame()) {
        return false;
    }
    endedEarlier_.push_back(pid);
    processes_.erase(pid);
    return true;
}

}  // namespace tollward::testing
