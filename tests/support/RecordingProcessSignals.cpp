#include "tests/support/RecordingProcessSignals.hpp"

#include <csignal>
#include <utility>

namespace tollward::testing {

void RecordingProcessSignals::addProcess(std::int32_t pid, std::string startTime) {
    processes_[pid] = Process{std::move(startTime)};
}

void RecordingProcessSignals::endProcess(std::int32_t pid) {
    processes_.erase(pid);
}

void RecordingProcessSignals::ignoreTerminate(std::int32_t pid) {
    const auto found = processes_.find(pid);
    if (found != processes_.end()) {
        found->second.ignoresTerminate = true;
    }
}

std::optional<std::string> RecordingProcessSignals::startTime(std::int32_t pid) const {
    const auto found = processes_.find(pid);
    if (found == processes_.end()) {
        return std::nullopt;
    }
    return found->second.startTime;
}

bool RecordingProcessSignals::isStopped(std::int32_t pid) const {
    const auto found = processes_.find(pid);
    return found != processes_.end() && found->second.stopped;
}

bool RecordingProcessSignals::send(std::int32_t pid, int signo) {
    const auto found = pid >= 1 ? processes_.find(pid) : processes_.end();
    const bool accepted = found != processes_.end();
    signals_.push_back({pid, signo, accepted});
    if (!accepted) {
        return false;
    }
    Process& process = found->second;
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
    if (!isAlive(pid) || !isSame()) {
        signals_.push_back({pid, signo, false});
        return false;
    }
    return send(pid, signo);
}

bool RecordingProcessSignals::isAlive(std::int32_t pid) {
    return pid >= 1 && processes_.contains(pid);
}

std::optional<std::int32_t> RecordingProcessSignals::launchDetached(
    const std::string& path, const std::vector<std::string>& arguments) {
    launches_.push_back({path, arguments});
    if (launchesFail_) {
        return std::nullopt;
    }
    return firstLaunchPid + static_cast<std::int32_t>(launches_.size() - 1);
}

}  // namespace tollward::testing
