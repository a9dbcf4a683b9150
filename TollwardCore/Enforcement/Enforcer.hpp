#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "TollwardCore/Foundation/Date.hpp"
#include "TollwardCore/Foundation/Executor.hpp"
#include "TollwardCore/Platform/CommandRunner.hpp"
#include "TollwardCore/Platform/ProcessSignals.hpp"
#include "TollwardCore/Platform/SystemToolPaths.hpp"
#include "TollwardCore/Sampling/ProcessEntry.hpp"
#include "TollwardCore/Storage/EnforcementAction.hpp"

namespace tollward {

// Acts on exactly the pids it is given; whom to touch is decided elsewhere. A pid below 1 is
// never signalled, tested or written into a script: kill(2) would read it as a whole group or
// as every process of the user.
//
// An identity is a process's start time as `ps -o lstart=` prints it, trimmed; "" stands for
// one that could not be read. Lists of identities run parallel to lists of pids.
//
// The runner and the signals must outlive every escalation scheduled through this object.
class Enforcer {
public:
    static constexpr std::int64_t autoResumeSeconds = 1800;
    static constexpr double terminateGraceSeconds = 5.0;
    static constexpr double psTimeout = 4.0;

    // The pids whose signal was accepted, each with the identity read just before signalling.
    struct Signalled {
        std::vector<std::int32_t> pids;
        std::vector<std::string> identities;
        bool operator==(const Signalled&) const = default;
    };

    Enforcer(CommandRunner& runner, ProcessSignals& signals, Executor& executor,
             const SystemToolPaths& tools = SystemToolPaths::current());

    // Sends the action's signal to each pid in order; the pids it was accepted for, in order.
    // `warn` sends nothing.
    std::vector<std::int32_t> apply(EnforcementAction action,
                                    const std::vector<std::int32_t>& pids);
    // Like `apply` for the processes of a process table, but reads each one's identity while
    // it is held for its signal, and signals it only while it still runs the table's command:
    // a pid reused before or after the signal can neither be signalled nor lend its start time
    // to the process that was.
    Signalled applyRecordingIdentities(EnforcementAction action,
                                       const std::vector<ProcessEntry>& processes);
    // SIGCONT to each pid; the pids it was accepted for.
    std::vector<std::int32_t> resume(const std::vector<std::int32_t>& pids);

    [[nodiscard]] bool isAlive(std::int32_t pid);
    // Alive and stopped, or with a stop still on its way to it: what may be listed as paused.
    [[nodiscard]] bool isPaused(std::int32_t pid);
    [[nodiscard]] std::optional<std::string> startTime(std::int32_t pid);
    // The identity of the process a process table named, read in one go with its command, so
    // that it is known to be that process's: "" when it could not be read, and absent when the
    // pid no longer runs the table's command, or nothing runs under it (its pid was reused, or
    // it ended).
    [[nodiscard]] std::optional<std::string> identity(const ProcessEntry& process);
    // True when `expected` is absent or empty, else when the current start time equals it.
    [[nodiscard]] bool matchesIdentity(std::int32_t pid,
                                       const std::optional<std::string>& expected);
    // The pids still alive and still the same process (an empty identity matches any).
    [[nodiscard]] std::vector<std::int32_t> escalationTargets(
        const std::vector<std::int32_t>& pids, const std::vector<std::string>& identities);

    // Signals the pid only when it is alive and still the process `identity` names (an empty
    // identity names any live process), checking and signalling one held process, so that a
    // pid reused meanwhile is never signalled. True when the signal was accepted.
    bool signalIfSame(std::int32_t pid, int signo, const std::string& identity);
    // `signalIfSame` for a process of a process table, which must also still run the table's
    // command: an exec keeps the start time. Both are read in one go, while the process is held.
    bool signalIfStill(const ProcessEntry& process, int signo, const std::string& identity);
    // What became of a stop.
    enum class Stop {
        sent,
        // The process, still the one meant, was stopped by someone else already: it is theirs
        // to continue.
        leftToOthers,
        // It ended, runs another program or refused the signal.
        failed,
    };
    // SIGSTOP as `signalIfStill`, unless the process is stopped already, read while it is held.
    Stop stopIfRunning(const ProcessEntry& process, const std::string& identity);

    // After `delaySeconds` on a background thread, force-quits those of the pids that are still
    // the processes that were asked to quit (`signalIfSame` with SIGKILL).
    void scheduleTerminateEscalation(const std::vector<std::int32_t>& pids,
                                     const std::vector<std::string>& identities,
                                     double delaySeconds);
    // Starts a detached shell that resumes the pids after `delaySeconds`, even if the program
    // has quit by then. The shell's pid, or nothing when no shell was started (also when no pid
    // is valid).
    std::optional<std::int32_t> scheduleAutoResume(const std::vector<std::int32_t>& pids,
                                                   std::int64_t delaySeconds);
    // What became of a resume shell that an earlier run of the program left.
    enum class EarlierShell {
        ended,
        // No process has its pid now.
        gone,
        // The process that has its pid is not plainly that shell.
        leftAlone,
    };
    // Ends a resume shell that an earlier run of the program started, with its group, only
    // while the process that has its pid is still that shell, read while it is held: its start
    // time reads as `identity` ("" ends nothing) and its command line is the shell running a
    // resume script whose pids are all among `listed`.
    EarlierShell endEarlierResume(std::int32_t shell, const std::string& identity,
                                  const std::set<std::int32_t>& listed);
    // Ends, with its group, a resume shell that an earlier run started but did not live to
    // record: only while the process that has the pid, held, runs a resume script whose pids are
    // all among `listed` and started no earlier than `notBefore` (within the seconds that a
    // start time may be off by).
    EarlierShell endUnrecordedResume(std::int32_t shell, Date notBefore,
                                     const std::set<std::int32_t>& listed);
    // The process's command line as `ps -o command=` prints it, trimmed; absent when unread.
    [[nodiscard]] std::optional<std::string> commandLine(std::int32_t pid);
    // The resume shell's script, built only from pids formatted here; absent without a valid pid.
    [[nodiscard]] static std::optional<std::string> resumeScript(
        const std::vector<std::int32_t>& pids, std::int64_t delaySeconds);
    // The pids that a command line, as `ps -o command=` prints it, resumes when it is exactly
    // `shell` started with "-c" and a script `resumeScript` writes; absent for any other text.
    [[nodiscard]] static std::optional<std::vector<std::int32_t>> resumedPids(
        std::string_view commandLine, std::string_view shell);

    // This program's pid and up to 11 ancestors, never pid 0 or 1.
    [[nodiscard]] std::set<std::int32_t> selfPIDChain();

private:
    std::optional<std::string> readPs(const char* column, std::int32_t pid);
    bool isSame(std::int32_t pid, const std::string& identity);
    // The process still runs the table's command, and is the process `identity` names.
    bool isStill(const ProcessEntry& process, const std::string& identity);
    // Whether the process runs a resume script of `shellPath_` that resumes only `listed` pids.
    bool runsResumeScript(std::int32_t pid, const std::set<std::int32_t>& listed);
    // Ends the group the pid leads while `isSame` says, of the process held, that it is the shell.
    EarlierShell endEarlier(std::int32_t shell, const std::function<bool()>& isSame);

    CommandRunner* runner_;
    ProcessSignals* signals_;
    Executor* executor_;
    std::string psPath_;
    std::string shellPath_;
};

}  // namespace tollward
