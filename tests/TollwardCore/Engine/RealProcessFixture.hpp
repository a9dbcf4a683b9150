#pragma once

#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardCore/Platform/ShellCommandRunner.hpp"
#include "TollwardCore/Platform/SystemProcessSignals.hpp"
#include "TollwardCore/Platform/SystemToolPaths.hpp"
#include "TollwardCore/Sampling/ProcessTable.hpp"
#include "tests/support/EngineHarness.hpp"
#include "tests/support/ProcStat.hpp"
#include "tests/support/SleepingChild.hpp"
#include "tests/support/WaitFor.hpp"

// An engine that signals real processes: a `sleep` child of the test stands for an app named
// Sleeper, which the scripted process table lists. Other processes' start times (the resume
// shells') come from the real `ps`. Everything else is the harness's.
namespace tollward::testing {

// The same dependencies with other process signals.
inline EngineDependencies withSignals(const EngineDependencies& given, ProcessSignals& signals) {
    return EngineDependencies{given.commands,     signals,           given.executor,
                              given.clock,        given.calendar,    given.stateDirectory,
                              given.tools,        given.addressScan, given.notifier,
                              given.capabilities, given.updateCheck, given.explain};
}

// The text of a /proc file of the process, or "" once it is gone.
inline std::string procText(const std::string& pid, const char* file) {
    std::ifstream stream("/proc/" + pid + "/" + file, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

class RealProcesses {
public:
    static constexpr const char* app = "Sleeper";
    // What the scripted `ps -o lstart=` says of the child until a test says otherwise.
    static constexpr const char* started = "Fri Mar 15 08:00:00 2024";

    RealProcesses() {
        const std::string& ps = SystemToolPaths::current().ps;
        const std::string pid = std::to_string(child.pid());
        // An ordinary user's app, also where the tests run as root.
        harness.commands.answer(ps, ProcessTable::psArguments,
                                pid + " 501 " + pid + " /opt/apps/Sleeper\n");
        harness.commands.answer(ps, {"-o", "lstart=", "-p", pid}, std::string(started) + "\n");
        harness.commands.answer(ps, {"-o", "lstart=,comm=", "-p", pid},
                                std::string(started) + " /opt/apps/Sleeper\n");
        harness.commands.respond(ps, [this, ps](const std::vector<std::string>& arguments) {
            return realTools.run(ps, arguments, Enforcer::psTimeout);
        });
    }
    ~RealProcesses() {
        // A shell a failed test left behind must not resume anything later.
        for (const int shell : resumeShellGroups()) {
            ::kill(-shell, SIGKILL);
        }
    }
    RealProcesses(const RealProcesses&) = delete;
    RealProcesses& operator=(const RealProcesses&) = delete;

    [[nodiscard]] std::unique_ptr<TollwardEngine> makeEngine() { return makeEngine(signals); }
    // An engine of a run of its own, which holds nothing of another run's processes.
    [[nodiscard]] std::unique_ptr<TollwardEngine> makeEngine(ProcessSignals& own) {
        return std::make_unique<TollwardEngine>(withSignals(harness.dependencies(), own));
    }

    [[nodiscard]] bool isStopped() const { return child.state() == 'T'; }
    // Waits for the child to run again; false when it stays stopped.
    [[nodiscard]] bool runsAgain() const {
        return waitFor([this] { return child.state() != 'T'; }, std::chrono::seconds(30));
    }

    // The process groups of the shells that would resume the child, from /proc.
    [[nodiscard]] std::vector<int> resumeShellGroups() const {
        const std::string script = "kill -CONT " + std::to_string(child.pid()) + " ";
        std::vector<int> groups;
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            const std::string pid = entry.path().filename().string();
            if (pid.find_first_not_of("0123456789") != std::string::npos) {
                continue;
            }
            if (procText(pid, "cmdline").find(script) != std::string::npos) {
                groups.push_back(std::stoi(pid));
            }
        }
        return groups;
    }
    // How many running processes those shells' groups hold (each shell and its `sleep`).
    [[nodiscard]] std::size_t resumeShellProcesses() const {
        std::size_t count = 0;
        for (const int group : resumeShellGroups()) {
            count += static_cast<std::size_t>(ProcStat::groupMembers(group));
        }
        return count;
    }

    ShellCommandRunner realTools;
    EngineHarness harness;
    SystemProcessSignals signals;
    SleepingChild child;
};

}  // namespace tollward::testing
