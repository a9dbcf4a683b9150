#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardCore/Platform/SystemToolPaths.hpp"
#include "tests/TollwardCore/Engine/EvaluationFixture.hpp"
#include "tests/support/EngineBuilder.hpp"
#include "tests/support/FileSizeLimit.hpp"

// A namespace of its own: the tests compile in batches, where file-local names meet.
namespace tollward::pausing_tests {
namespace {

using namespace testing;
using Strings = std::vector<std::string>;

const std::string syncPath = "/opt/apps/Sync";
const std::string ps = SystemToolPaths::current().ps;

std::string startTime(std::int32_t pid) {
    return "Fri Mar 15 11:" + std::to_string(10 + pid % 50) + ":00 2024";
}

// Sync's processes, each in a group of its own, running and listed by `ps`.
std::string runSync(EngineHarness& harness, const std::vector<std::int32_t>& pids) {
    std::string table;
    for (const std::int32_t pid : pids) {
        harness.processes.addProcess(pid, startTime(pid));
        table += std::to_string(pid) + " 501 " + std::to_string(pid) + " " + syncPath + "\n";
    }
    harness.commands.answer(ps, ProcessTable::psArguments, table);
    return table;
}

// Over an enforce rule of 1 MiB a minute, pausing.
std::unique_ptr<TollwardEngine> pausingEngine(EngineHarness& harness) {
    return EngineBuilder()
        .settings(settingsWithRules({rule(60, MiB, ActionLevel::enforce)}))
        .build(harness);
}

// Sync breaches with the given processes, and the evaluation pauses them.
void breach(EngineHarness& harness, TollwardEngine& engine, const std::vector<std::int32_t>& pids) {
    const std::string table = runSync(harness, pids);
    EngineTestAccess::recordUsage(engine, harness.clock.now(),
                                  {{"Sync", 2 * MiB, std::set(pids.begin(), pids.end())}});
    evaluate(harness, engine, ProcessTable::parse(table));
}

// The user pauses Sync from a notification.
void request(EngineHarness& harness, TollwardEngine& engine,
             const std::vector<std::int32_t>& pids) {
    runSync(harness, pids);
    engine.enforceNow({"Sync"}, EnforcementAction::suspend);
    harness.executor.runUntilIdle();
}

// Whether the saved file lists the pid with its start time.
bool savedWithItsStart(const EngineHarness& harness, std::int32_t pid) {
    const auto saved = harness.readJson("suspended.json");
    if (!saved || !saved->is_array()) {
        return false;
    }
    for (const auto& entry : *saved) {
        const auto& pids = entry["pids"];
        for (std::size_t i = 0; i < pids.size(); ++i) {
            if (pids[i] == pid && entry["starts"][i] == startTime(pid)) {
                return true;
            }
        }
    }
    return false;
}

// Whether a launched shell still runs that would continue the pid.
bool underARunningShell(const EngineHarness& harness, std::int32_t pid) {
    const std::string resume = "kill -CONT " + std::to_string(pid) + " ";
    for (const auto& [shell, command] : harness.processes.runningLaunches()) {
        if (command.find(resume) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// A kill of the program at any instant after a stop leaves that process listed on the disk,
// with what tells it from a later holder of its pid, and under a shell that will continue it.
// Whoever asks for the pause, and also when the app's earlier pause gives way to a new shell.
TEST(TollwardEnginePausingTests, EveryStoppedProcessIsOnTheDiskAndUnderARunningShell) {
    const struct {
        const char* name;
        std::function<void(EngineHarness&, TollwardEngine&, const std::vector<std::int32_t>&)>
            pause;
    } askers[] = {{"a rule", breach}, {"the user", request}};
    for (const auto& asker : askers) {
        for (const bool pausedBefore : {false, true}) {
            SCOPED_TRACE(std::string(asker.name) +
                         (pausedBefore ? ", paused before" : ", a first pause"));
            EngineHarness harness;
            const auto engine = pausingEngine(harness);
            if (pausedBefore) {
                asker.pause(harness, *engine, {301});
                harness.advance(60);
            }
            std::vector<std::int32_t> checked;
            harness.processes.onSignal([&](std::int32_t pid, int signo) {
                if (signo != SIGSTOP) {
                    return;
                }
                checked.push_back(pid);
                EXPECT_TRUE(savedWithItsStart(harness, pid)) << pid;
                EXPECT_TRUE(underARunningShell(harness, pid)) << pid;
                // Those stopped before it too.
                EXPECT_TRUE(!pausedBefore || underARunningShell(harness, 301));
            });
            asker.pause(harness, *engine, {302, 303});

            EXPECT_EQ(checked, (std::vector<std::int32_t>{302, 303}));
            EXPECT_TRUE(harness.processes.isStopped(302));
            EXPECT_TRUE(harness.processes.isStopped(303));
            // One shell for the app, which holds all of it.
            ASSERT_EQ(harness.processes.runningLaunches().size(), 1u);
            for (const std::int32_t pid : {301, 302, 303}) {
                EXPECT_EQ(underARunningShell(harness, pid), pid != 301 || pausedBefore) << pid;
            }
        }
    }
}

// Nothing is stopped before its record is on the disk: a pause waits for the write, off the
// main thread, and the stop comes once it is done.
TEST(TollwardEnginePausingTests, NothingIsStoppedBeforeTheRecordIsWritten) {
    EngineHarness harness;
    const auto engine = pausingEngine(harness);
    const std::string table = runSync(harness, {401});
    EngineTestAccess::recordUsage(*engine, harness.clock.now(), {{"Sync", 2 * MiB, {401}}});
    harness.executor.holdBackgroundWork();
    EngineTestAccess::evaluate(*engine, ProcessTable::parse(table), harness.clock.now());
    harness.executor.runUntilIdle();

    EXPECT_TRUE(harness.processes.signals().empty());
    EXPECT_TRUE(harness.processes.launches().empty());
    EXPECT_FALSE(harness.hasFile("suspended.json"));
    EXPECT_TRUE(engine->suspended().empty());

    harness.executor.releaseBackgroundWork();
    harness.executor.runUntilIdle();
    EXPECT_TRUE(harness.processes.isStopped(401));
    EXPECT_EQ(engine->suspended().size(), 1u);
}

// A pause that cannot be made safe stops nothing and says why; the app is tried again after its
// cool-down, like any step-in that failed.
TEST(TollwardEnginePausingTests, APauseThatCannotBeMadeSafeStopsNothingAndSaysWhy) {
    const struct {
        const char* name;
        std::function<void(EngineHarness&)> goWrong;
        std::string reason;
    } cases[] = {
        {"the disk is full", {}, "suspended.json could not be saved: File too large"},
        {"no shell can start", [](EngineHarness& harness) { harness.processes.failLaunches(); },
         "its automatic resume could not be started"},
        {"the start time cannot be read",
         [](EngineHarness& harness) {
             harness.commands.answer(ps, {"-o", "lstart=", "-p", "501"}, "");
         },
         "its start time could not be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineHarness harness;
        const auto engine = pausingEngine(harness);
        std::optional<FileSizeLimit> fullDisk;
        if (c.goWrong) {
            c.goWrong(harness);
        } else {
            fullDisk.emplace(1);
        }
        breach(harness, *engine, {501});

        EXPECT_FALSE(harness.processes.isStopped(501));
        EXPECT_TRUE(harness.processes.runningLaunches().empty());
        EXPECT_TRUE(engine->suspended().empty());
        EXPECT_EQ(eventMessages(*engine),
                  Strings{"Sync used 2.0 MB in 1min → action failed (" + c.reason + ")"});
        EXPECT_EQ(engine->events().front().kind, TollwardEvent::Kind::warning);
        EXPECT_EQ(engine->liveness().triggerCount, 0);
        EXPECT_EQ(EngineTestAccess::ledger(*engine).total("Sync", 60, harness.clock.now()),
                  2 * MiB);

        // The user's own request says so the same way.
        request(harness, *engine, {501});
        EXPECT_FALSE(harness.processes.isStopped(501));
        EXPECT_EQ(engine->events().front().message,
                  "Sync → action failed (" + c.reason + ") (from notification)");
    }
}

// A record that cannot be written is logged once until a save succeeds; once there is room the
// app is paused at its next breach after the cool-down.
TEST(TollwardEnginePausingTests, AFullDiskIsLoggedOnceAndThePauseComesWithRoom) {
    EngineHarness harness;
    const auto engine = pausingEngine(harness);
    FileSizeLimit fullDisk(1);
    breach(harness, *engine, {601});
    harness.advance(10);
    breach(harness, *engine, {601});
    ASSERT_EQ(engine->events().size(), 2u);
    EXPECT_FALSE(harness.processes.isStopped(601));
    const std::string failure = "cannot save " +
                                (harness.directory.path() / "suspended.json").string() +
                                ": File too large; the file is left as it was";
    EXPECT_EQ(harness.log.sink().messages("storage"), Strings{failure});

    fullDisk.lift();
    harness.advance(9);
    breach(harness, *engine, {601});
    EXPECT_FALSE(harness.processes.isStopped(601));
    harness.advance(1);
    breach(harness, *engine, {601});
    EXPECT_TRUE(harness.processes.isStopped(601));
    EXPECT_TRUE(savedWithItsStart(harness, 601));
}

}  // namespace
}  // namespace tollward::pausing_tests
