/*
 * Turns choices made elsewhere into signals, `ps` reads and detached resume shells. Each check of
 * whether a pid still names the intended process runs inside a `sendChecked` or
 * `endEarlierDetached` callback, so the check and the action apply to one held process. Identities
 * come from `ps -o lstart=,comm=`, split by ProcessIdentity. Kill escalation runs later on the
 * executor's background thread with a copy of this object. Resume shells are written by
 * `resumeScript` and recognised again only by rebuilding that exact text in `resumedPids`, which
 * lets a later run end the shells an earlier run left.
 */
#include "TollwardCore/Enforcement/Enforcer.hpp"

#include <algorithm>
#include <csignal>
#include <string_view>

#include "TollwardCore/Enforcement/ProcessIdentity.hpp"
#include "TollwardCore/Platform/ToolText.hpp"

namespace tollward {

namespace {

// The text cut at each `separator`; one piece, the whole text, when it holds none.
std::vector<std::string_view> pieces(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> result;
    // Each pass cuts off the piece before the first separator and also drops the separator, so
    // `find` always starts again at the front of what remains: "sleep 5; kill -CONT 7 2>/dev/null"
    // gives "sleep 5", then the rest.
    for (std::size_t end = text.find(separator); end != std::string_view::npos;
         end = text.find(separator)) {
        result.push_back(text.substr(0, end));
        text.remove_prefix(end + separator.size());
    }
    // The remainder after the last separator is always pushed, so a trailing separator gives an
    // empty last piece and an empty text gives one empty piece; the result is never empty, which
    // `resumedPids` relies on for `front()`.
    result.push_back(text);
    return result;
}

// The pid of a resume script's "kill -CONT <pid> 2>/dev/null".
std::optional<std::int32_t> continuedPid(std::string_view command) {
    constexpr std::string_view resume = "kill -CONT ";
    constexpr std::string_view quiet = " 2>/dev/null";
    // The length test keeps the two ends from overlapping, so the middle length below cannot go
    // negative: "kill -CONT 42 2>/dev/null" leaves "42".
    if (command.size() < resume.size() + quiet.size() || !command.starts_with(resume) ||
        !command.ends_with(quiet)) {
        return std::nullopt;
    }
    // Any text parseInt32 accepts is taken here; `resumedPids` then turns away spellings the
    // script would not write by rebuilding it.
    return ToolText::parseInt32(
        command.substr(resume.size(), command.size() - resume.size() - quiet.size()));
}

}  // namespace

// Keeps pointers to the collaborators, so they must outlive this object and every copy of it that
// a scheduled escalation captures; the two tool paths are copied as strings.
Enforcer::Enforcer(CommandRunner& runner, ProcessSignals& signals, Executor& executor,
                   const SystemToolPaths& tools)
    : runner_(&runner),
      signals_(&signals),
      executor_(&executor),
      psPath_(tools.ps),
      shellPath_(tools.shell) {}

std::vector<std::int32_t> Enforcer::apply(EnforcementAction action,
                                          const std::vector<std::int32_t>& pids) {
    const auto signal = signalNumber(action);
    std::vector<std::int32_t> accepted;
    // When the action maps to no signal, as `warn` does, nothing is sent and the result is empty.
    if (!signal) {
        return accepted;
    }
    for (const std::int32_t pid : pids) {
        // The pid test comes before `send`, so 0 and negative pids never reach kill(2); the
        // accepted pids keep the input order.
        if (pid >= 1 && signals_->send(pid, *signal)) {
            accepted.push_back(pid);
        }
    }
    return accepted;
}

Enforcer::Signalled Enforcer::applyRecordingIdentities(EnforcementAction action,
                                                       const std::vector<ProcessEntry>& processes) {
    const auto signal = signalNumber(action);
    Signalled result;
    if (!signal) {
        return result;
    }
    for (const ProcessEntry& process : processes) {
        if (process.pid < 1) {
            continue;
        }
        // Read while the process is held, so the identity is that of the process signalled.
        std::optional<std::string> read;
        // The callback runs while the process is held. It returns false, which withholds the
        // signal, when `identity` is absent because the pid ended or now runs another command. An
        // alive but unreadable process yields "", which still has a value, so it is signalled and
        // "" is recorded.
        const bool sent = signals_->sendChecked(process.pid, *signal, [&] {
            read = identity(process);
            return read.has_value();
        });
        if (sent) {
            result.pids.push_back(process.pid);
            // This relies on the signal going out only after the callback returned true, when
            // `read` holds a value; pids and identities grow together and stay index-parallel.
            result.identities.push_back(std::move(*read));
        }
    }
    return result;
}

std::vector<std::int32_t> Enforcer::resume(const std::vector<std::int32_t>& pids) {
    std::vector<std::int32_t> accepted;
    for (const std::int32_t pid : pids) {
        // Unlike `apply`, SIGCONT is fixed here, so there is no case where nothing is sent for
        // want of a signal.
        if (pid >= 1 && signals_->send(pid, SIGCONT)) {
            accepted.push_back(pid);
        }
    }
    return accepted;
}

bool Enforcer::isAlive(std::int32_t pid) {
    return pid >= 1 && signals_->isAlive(pid);
}

bool Enforcer::isPaused(std::int32_t pid) {
    return isAlive(pid) && signals_->mayBeStopped(pid);
}

std::optional<std::string> Enforcer::readPs(const char* column, std::int32_t pid) {
    // The trailing "=" in each column asks ps for no header line, so the output is the values
    // alone.
    const auto output = runner_->run(psPath_, {"-o", column, "-p", std::to_string(pid)}, psTimeout);
    if (!output) {
        return std::nullopt;
    }
    const std::string_view text = ToolText::trimSpacesAndBreaks(*output);
    // Output that trims to nothing is treated like a failed run.
    if (text.empty()) {
        return std::nullopt;
    }
    return std::string(text);
}

std::optional<std::string> Enforcer::startTime(std::int32_t pid) {
    if (pid < 1) {
        return std::nullopt;
    }
    // Only the start time is read, so this cannot notice an exec; `identity` adds the command for
    // that.
    return readPs("lstart=", pid);
}

std::optional<std::string> Enforcer::identity(const ProcessEntry& process) {
    if (process.pid < 1) {
        return std::nullopt;
    }
    const auto read = readPs("lstart=,comm=", process.pid);
    // Parsing needs five start-time fields and a non-empty command; anything else falls through to
    // the liveness fallback.
    const auto parts = read ? ProcessIdentity::splitStartAndCommand(*read) : std::nullopt;
    if (parts) {
        // A readable line naming another command means the pid now runs something else: the
        // table's "/usr/bin/foo" against a read of "/usr/bin/bar" gives absent, not "".
        return parts->command == process.command ? std::optional(parts->start) : std::nullopt;
    }
    // Nothing readable: unknown while the pid is taken, gone otherwise.
    return isAlive(process.pid) ? std::optional<std::string>("") : std::nullopt;
}

bool Enforcer::matchesIdentity(std::int32_t pid, const std::optional<std::string>& expected) {
    if (!expected || expected->empty()) {
        return true;
    }
    const auto current = startTime(pid);
    // A start time that cannot be read fails the match rather than passing it.
    return current && *current == *expected;
}

bool Enforcer::isSame(std::int32_t pid, const std::string& identity) {
    // The optional is compared with the string, so an unreadable start time never equals a
    // non-empty identity.
    return identity.empty() || startTime(pid) == identity;
}

std::vector<std::int32_t> Enforcer::escalationTargets(const std::vector<std::int32_t>& pids,
                                                      const std::vector<std::string>& identities) {
    std::vector<std::int32_t> targets;
    // Only the shared length is walked, so a pid without an identity is dropped rather than read
    // out of range.
    const std::size_t count = std::min(pids.size(), identities.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (isAlive(pids[i]) && isSame(pids[i], identities[i])) {
            targets.push_back(pids[i]);
        }
    }
    return targets;
}

bool Enforcer::signalIfSame(std::int32_t pid, int signo, const std::string& identity) {
    // `isAlive` turns away pids below 1 and dead pids before anything is held; `isSame` is checked
    // again inside the hold, because the pid can be reused between the two.
    return isAlive(pid) && signals_->sendChecked(pid, signo, [&] { return isSame(pid, identity); });
}

bool Enforcer::isStill(const ProcessEntry& process, const std::string& identity) {
    const auto read = this->identity(process);
    // A non-empty stored identity must equal the fresh read, so an unreadable "" never matches it;
    // an empty stored identity accepts any read that is present.
    return read && (identity.empty() || *read == identity);
}

bool Enforcer::signalIfStill(const ProcessEntry& process, int signo, const std::string& identity) {
    return isAlive(process.pid) &&
           signals_->sendChecked(process.pid, signo, [&] { return isStill(process, identity); });
}

Enforcer::Stop Enforcer::stopIfRunning(const ProcessEntry& process, const std::string& identity) {
    bool theirs = false;
    const bool sent = isAlive(process.pid) && signals_->sendChecked(process.pid, SIGSTOP, [&] {
        // A process already stopped is not stopped again: returning false withholds SIGSTOP, and
        // `theirs` records whether it is still the intended process.
        if (signals_->isStopped(process.pid)) {
            theirs = isStill(process, identity);
            return false;
        }
        return isStill(process, identity);
    });
    if (sent) {
        return Stop::sent;
    }
    // `theirs` is set only in the already-stopped branch, so a process that ended, changed command
    // or refused the signal reports `failed`.
    return theirs ? Stop::leftToOthers : Stop::failed;
}

void Enforcer::scheduleTerminateEscalation(const std::vector<std::int32_t>& pids,
                                           const std::vector<std::string>& identities,
                                           double delaySeconds) {
    if (pids.empty()) {
        return;
    }
    // The lambda captures a copy of this object and of both lists, so the caller's vectors may go
    // away. The copy shares the runner, signals and executor pointers, which must therefore
    // outlive the delay. `mutable` is needed because `signalIfSame` is not const.
    executor_->runInBackgroundAfter(delaySeconds, [self = *this, pids, identities]() mutable {
        const std::size_t count = std::min(pids.size(), identities.size());
        for (std::size_t i = 0; i < count; ++i) {
            // Each SIGKILL result is ignored: one refused pid does not stop the rest.
            self.signalIfSame(pids[i], SIGKILL, identities[i]);
        }
    });
}

std::optional<std::string> Enforcer::resumeScript(const std::vector<std::int32_t>& pids,
                                                  std::int64_t delaySeconds) {
    std::string commands;
    for (const std::int32_t pid : pids) {
        if (pid < 1) {
            continue;
        }
        if (!commands.empty()) {
            commands += "; ";
        }
        // Pids {12, 0, 34} with a delay of 1800 give "sleep 1800; kill -CONT 12 2>/dev/null; kill
        // -CONT 34 2>/dev/null"; the 0 is skipped.
        commands += "kill -CONT " + std::to_string(pid) + " 2>/dev/null";
    }
    if (commands.empty()) {
        return std::nullopt;
    }
    // A negative delay is written as 0.
    return "sleep " + std::to_string(std::max<std::int64_t>(delaySeconds, 0)) + "; " + commands;
}

std::optional<std::int32_t> Enforcer::scheduleAutoResume(const std::vector<std::int32_t>& pids,
                                                         std::int64_t delaySeconds) {
    const auto script = resumeScript(pids, delaySeconds);
    if (!script) {
        return std::nullopt;
    }
    // The shell path and the "-c" script go in as separate arguments, so the script reaches the
    // shell whole.
    return signals_->launchDetached(shellPath_, {"-c", *script});
}

std::optional<std::vector<std::int32_t>> Enforcer::resumedPids(std::string_view commandLine,
                                                               std::string_view shell) {
    // With shell "/bin/sh", the line must begin "/bin/sh -c " followed directly by the script.
    const std::string lead = std::string(shell) + " -c ";
    if (!commandLine.starts_with(lead)) {
        return std::nullopt;
    }
    const std::string_view script = commandLine.substr(lead.size());
    const auto commands = pieces(script, "; ");
    constexpr std::string_view sleep = "sleep ";
    // `pieces` never returns an empty list, so `front()` always exists; the first piece must be
    // the sleep.
    const auto delay = commands.front().starts_with(sleep)
                           ? ToolText::parseInt64(commands.front().substr(sleep.size()))
                           : std::nullopt;
    if (!delay) {
        return std::nullopt;
    }
    std::vector<std::int32_t> pids;
    // Every later piece must be one whole kill -CONT command, and a single stray piece rejects the
    // line.
    for (std::size_t i = 1; i < commands.size(); ++i) {
        const auto pid = continuedPid(commands[i]);
        if (!pid) {
            return std::nullopt;
        }
        pids.push_back(*pid);
    }
    // Only the text the script is written as: no other spelling of a number, no pid below 1.
    if (resumeScript(pids, *delay) != script) {
        return std::nullopt;
    }
    // Never empty: a script with only a sleep rebuilds to nothing, so it fails the comparison
    // above.
    return pids;
}

std::optional<std::string> Enforcer::commandLine(std::int32_t pid) {
    if (pid < 1) {
        return std::nullopt;
    }
    return readPs("command=", pid);
}

bool Enforcer::runsResumeScript(std::int32_t pid, const std::set<std::int32_t>& listed) {
    const auto command = commandLine(pid);
    const auto pids = command ? resumedPids(*command, shellPath_) : std::nullopt;
    // One resumed pid outside `listed` is enough to leave the shell alone.
    return pids && std::all_of(pids->begin(), pids->end(), [&listed](std::int32_t resumed) {
               return listed.contains(resumed);
           });
}

Enforcer::EarlierShell Enforcer::endEarlier(std::int32_t shell,
                                            const std::function<bool()>& isSame) {
    bool found = false;
    // A callback that never ran is read as no process holding the pid (`gone`); one that ran but
    // said no gives `leftAlone`.
    const bool ended = signals_->endEarlierDetached(shell, [&] {
        found = true;
        return isSame();
    });
    if (ended) {
        return EarlierShell::ended;
    }
    return found ? EarlierShell::leftAlone : EarlierShell::gone;
}

Enforcer::EarlierShell Enforcer::endEarlierResume(std::int32_t shell, const std::string& identity,
                                                  const std::set<std::int32_t>& listed) {
    if (identity.empty()) {
        // An empty identity would match any start time, so it is refused before anything is held.
        return EarlierShell::leftAlone;
    }
    return endEarlier(
        shell, [&] { return startTime(shell) == identity && runsResumeScript(shell, listed); });
}

Enforcer::EarlierShell Enforcer::endUnrecordedResume(std::int32_t shell, Date notBefore,
                                                     const std::set<std::int32_t>& listed) {
    // A start time is read to the second, counted from a boot time read to the second: it may
    // lie just before the record's own time.
    const Date earliest = notBefore.adding(-2.0);
    return endEarlier(shell, [&] {
        const auto started = startTime(shell);
        const auto instant = started ? ProcessIdentity::startInstant(*started) : std::nullopt;
        // `!(instant < earliest)` means at or after the earliest time: with notBefore at 12:00:00,
        // a shell read as started at 11:59:58 passes and one at 11:59:57 does not.
        return instant && !(*instant < earliest) && runsResumeScript(shell, listed);
    });
}

std::set<std::int32_t> Enforcer::selfPIDChain() {
    std::set<std::int32_t> chain;
    std::int32_t current = signals_->ownPid();
    // The step cap keeps the set to the own pid and at most 11 ancestors and bounds the walk.
    // Stopping below 2 keeps pids 0 and 1 out.
    for (int step = 0; step < 12 && current >= 2; ++step) {
        chain.insert(current);
        const auto output = readPs("ppid=", current);
        const auto parent = output ? ToolText::parseInt32(*output) : std::nullopt;
        // An unreadable parent ends the walk with what was gathered so far.
        if (!parent) {
            break;
        }
        current = *parent;
    }
    return chain;
}

}  // namespace tollward
