#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tollward {

// The program's only ways of touching other processes: signals, the liveness and stop tests and
// the detached resume shell. Tests pass a fake that records instead.
class ProcessSignals {
public:
    virtual ~ProcessSignals() = default;

    // True when the signal was accepted. A pid below 1 names a group or every process of the
    // user to kill(2), so it is always refused. SIGCONT to a process that `sendChecked` stopped
    // goes to that very process, or nowhere once it has ended.
    [[nodiscard]] virtual bool send(std::int32_t pid, int signo) = 0;
    // Holds the process that has the pid now, runs `isSame` and, when it says yes, signals that
    // process: one that ends meanwhile is not signalled, even when its pid is reused at once.
    // True when the signal was accepted. Where a process cannot be held, `isSame` and the
    // signal by pid follow each other.
    [[nodiscard]] virtual bool sendChecked(std::int32_t pid, int signo,
                                           const std::function<bool()>& isSame) = 0;
    // Lets go of what is held of the process `sendChecked` stopped under the pid, without
    // signalling it: the program lists it no more. Nothing happens for any other pid.
    virtual void release(std::int32_t pid) = 0;
    // True when the process exists, also when it belongs to another user; false below 1. A
    // process `sendChecked` stopped is tested itself, not its pid.
    [[nodiscard]] virtual bool isAlive(std::int32_t pid) = 0;
    // False only when the process that has the pid is read to run: not stopped, and no stop on
    // its way to it, whether pending, taken by some of its threads only, or waiting for an
    // uninterruptible sleep to end. True when that cannot be read; false below 1.
    [[nodiscard]] virtual bool mayBeStopped(std::int32_t pid) = 0;
    // True when the process that has the pid now is stopped by a stop signal. False while it
    // runs or sleeps, in a tracer's stop (which a traced process takes at each system call),
    // when that cannot be read, and below 1.
    [[nodiscard]] virtual bool isStopped(std::int32_t pid) const = 0;
    // Starts the program at the absolute `path` in a session of its own, with stdio on the null
    // device, and leaves it running on its own (also after this program quits). Its pid, which
    // also names its process group, or nothing when it was not started.
    [[nodiscard]] virtual std::optional<std::int32_t> launchDetached(
        const std::string& path, const std::vector<std::string>& arguments) = 0;
    // Ends a program `launchDetached` started, with everything in its process group, unless it
    // has ended already. A pid it did not start is left alone.
    virtual void endDetached(std::int32_t pid) = 0;
    // Ends a program that an earlier run launched detached, with everything in its process
    // group: only while the process that has the pid now leads its own group and `isSame` says
    // it is that program, checked while it is held. Never pid 1 or below, this process or its
    // own group, whatever `isSame` says. True when the group was signalled.
    [[nodiscard]] virtual bool endEarlierDetached(std::int32_t pid,
                                                  const std::function<bool()>& isSame) = 0;
    // The pid this program runs as: the first of the chain that is never signalled.
    [[nodiscard]] virtual std::int32_t ownPid() const = 0;
};

}  // namespace tollward
