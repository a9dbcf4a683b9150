/*
 * Runs each tool through Shell::execute and hands back its output, and records the path of every
 * run that was killed, so that drainTimeouts can pass the list on once and start it again empty.
 */
#include "TollwardCore/Platform/ShellCommandRunner.hpp"

#include <utility>

#include "TollwardCore/Platform/Shell.hpp"

namespace tollward {

std::optional<std::string> ShellCommandRunner::run(const std::string& path,
                                                   const std::vector<std::string>& arguments,
                                                   double timeout) {
    Shell::Run result = Shell::execute(path, arguments, timeout);
    // Only killed runs are recorded, and the lock keeps runs on several threads from pushing to
    // the list at once.
    if (result.killed) {
        const std::lock_guard guard(lock_);
        killed_.push_back(path);
    }
    return std::move(result.output);
}

std::vector<std::string> ShellCommandRunner::drainTimeouts() {
    std::vector<std::string> drained;
    const std::lock_guard guard(lock_);
    // Swapping under the lock takes the whole list and leaves it empty, so each killed path is
    // drained only once.
    drained.swap(killed_);
    return drained;
}

}  // namespace tollward
