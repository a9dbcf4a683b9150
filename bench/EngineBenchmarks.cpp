// The engine's hot paths on the main thread:
// - one write of the engine's settings: applying it to the ledger and budget and saving
//   "settings.json" atomically. The plan tab's name field makes one on every keystroke;
// - one evaluation of a busy machine: 500 apps and processes, an hour of ledger, 4 rules and
//   20 apps set to always block, every app out of its cool-down;
// - the per-app action summaries of one panel redraw.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardCore/Foundation/Uuid.hpp"
#include "bench/QuietServices.hpp"
#include "tests/support/EngineTestAccess.hpp"

namespace tollward {
namespace {

using bench::IdleExecutor;
using bench::NoProcesses;
using bench::SilentCommands;

class FixedClock final : public Clock {
public:
    Date now() const override { return Date::fromUnixTime(1710504000.0); }
};

// An engine over services that touch nothing, its state files in `directory`.
struct QuietEngine {
    SilentCommands commands;
    NoProcesses processes;
    IdleExecutor executor;
    FixedClock clock;

    [[nodiscard]] std::unique_ptr<TollwardEngine> make(const std::filesystem::path& directory,
                                                       EngineDependencies::Notifier notifier = {}) {
        return std::make_unique<TollwardEngine>(EngineDependencies{
            .commands = commands,
            .signals = processes,
            .executor = executor,
            .clock = clock,
            .calendar = Calendar(),
            .stateDirectory = directory,
            .tools = SystemToolPaths::current(),
            .addressScan = {},
            .notifier = std::move(notifier),
            .capabilities = Capabilities(AppEdition::pro, false, true),
            .updateCheck = std::nullopt,
            .explain = std::nullopt,
        });
    }
};

void settingsWrite(benchmark::State& state) {
    const bench::ScratchDirectory scratch;
    const auto& directory = scratch.path();
    if (!directory) {
        state.SkipWithError("no temporary directory");
        return;
    }
    QuietEngine services;
    {
        const auto owned = services.make(*directory);
        TollwardEngine& engine = *owned;
        int keystroke = 0;
        for (auto _ : state) {
            const std::string name = "Travel " + std::to_string(++keystroke % 100);
            engine.editSettings([&name](TollwardSettings& settings) {
                auto profile = settings.activeProfile();
                profile.name = name;
                settings.setActiveProfile(profile);
            });
        }
    }
}
BENCHMARK(settingsWrite)->Unit(benchmark::kMicrosecond);

constexpr int appCount = 500;
constexpr int alwaysBlocked = 20;
constexpr std::uint64_t MiB = 1024 * 1024;

std::string appName(int index) {
    std::string digits = std::to_string(index);
    return "App" + std::string(3 - digits.size(), '0') + digits;
}

TollwardSettings busySettings() {
    TollwardSettings settings;
    settings.setRules({
        {Uuid::generate(), 60, 8 * MiB, ActionLevel::notify, true},
        {Uuid::generate(), 300, 32 * MiB, ActionLevel::ask, true},
        {Uuid::generate(), 3600, 64 * MiB, ActionLevel::highlight, true},
        {Uuid::generate(), 3600, 512 * MiB, ActionLevel::enforce, true},
    });
    for (int i = 0; i < alwaysBlocked; ++i) {
        settings.setPolicy(AppPolicy::always, appName(i));
    }
    return settings;
}

// One process per app, each in its own group.
ProcessTable::Table busyTable() {
    ProcessTable::Table table;
    for (int i = 0; i < appCount; ++i) {
        const std::int32_t pid = 10000 + i;
        table.emplace(pid, ProcessEntry(pid, 501, "/opt/" + appName(i) + "/" + appName(i), pid));
    }
    return table;
}

// An hour of 5 s buckets in which every tenth app moves each time, the busier ones more: the
// top apps cross every rule, most cross some.
UsageLedger::Snapshot busyHour(Date now) {
    constexpr int buckets = 720;
    UsageLedger::Snapshot snapshot;
    for (int b = 0; b < buckets; ++b) {
        UsageLedger::Bucket bucket{now.adding(-5.0 * (buckets - 1 - b)), {}, {}};
        for (int i = b % 10; i < appCount; i += 10) {
            bucket.usage[appName(i)] = static_cast<std::uint64_t>(appCount - i) * 16 * 1024;
            bucket.pids[appName(i)] = {10000 + i};
        }
        snapshot.buckets.push_back(std::move(bucket));
    }
    return snapshot;
}

void evaluateBusyMachine(benchmark::State& state) {
    const bench::ScratchDirectory scratch;
    const auto& directory = scratch.path();
    if (!directory) {
        state.SkipWithError("no temporary directory");
        return;
    }
    QuietEngine services;
    const Date now = services.clock.now();
    const ProcessTable::Table table = busyTable();
    const UsageLedger::Snapshot hour = busyHour(now);
    std::size_t plans = 0;
    for (auto _ : state) {
        // Every round starts with no app in its cool-down.
        state.PauseTiming();
        auto engine = services.make(*directory, [&plans](const NotificationPlan&) { ++plans; });
        engine->setSettings(busySettings());
        EngineTestAccess::restoreLedger(*engine, hour, now);
        state.ResumeTiming();
        EngineTestAccess::evaluate(*engine, table, now);
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["plans"] =
        benchmark::Counter(static_cast<double>(plans), benchmark::Counter::kAvgIterations);
}
BENCHMARK(evaluateBusyMachine)->Unit(benchmark::kMillisecond);

// One summary for each of 40 rows, over a full 6-hour history of 5,000 enforcements and asks
// spread over 100 apps.
void panelActionSummaries(benchmark::State& state) {
    const bench::ScratchDirectory scratch;
    const auto& directory = scratch.path();
    if (!directory) {
        state.SkipWithError("no temporary directory");
        return;
    }
    QuietEngine services;
    const Date now = services.clock.now();
    EnforcementHistory history;
    for (int i = 0; i < 5000; ++i) {
        const bool asked = i % 2 == 1;
        history.records.push_back(
            {appName(i % 100), now.adding(-EnforcementHistory::windowSeconds * i / 5000.0),
             1024u * static_cast<std::uint64_t>(i),
             asked ? std::nullopt : std::optional(EnforcementAction::suspend),
             asked ? std::nullopt : std::optional<std::string>("1min"), std::nullopt,
             asked ? EnforcementHistory::Kind::asked : EnforcementHistory::Kind::enforced});
    }
    {
        const auto engine = services.make(*directory);
        EngineTestAccess::setEnforcementHistory(*engine, std::move(history));
        std::vector<std::string> rows;
        for (int row = 0; row < 40; ++row) {
            rows.push_back(appName(row));
        }
        for (auto _ : state) {
            for (const auto& app : rows) {
                benchmark::DoNotOptimize(engine->actionSummary(app, now));
            }
        }
    }
}
BENCHMARK(panelActionSummaries)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tollward
