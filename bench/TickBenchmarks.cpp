// One whole tick on a busy machine, with an hour of usage already in the ledger: the pass's
// tool output (scripted, so no tool runs) applied on the main thread, at 1,000 and at 10,000
// connections of 500 processes, with 4 rules. The parts of the apply step are measured on
// their own as well: parsing the snapshot and the process table, folding the snapshot into the
// ledger, the window sums one apply asks for, the evaluation, and the periodic save that every
// sixth tick adds.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "TollwardCore/Enforcement/RuleEvaluator.hpp"
#include "TollwardCore/Engine/TickInputs.hpp"
#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardCore/Foundation/Uuid.hpp"
#include "TollwardCore/Platform/Shell.hpp"
#include "TollwardCore/Sampling/NettopParser.hpp"
#include "bench/QuietServices.hpp"
#include "bench/TrafficGenerators.hpp"
#include "tests/support/EngineTestAccess.hpp"
#include "tests/support/ScriptedCommandRunner.hpp"

namespace tollward {
namespace {

constexpr double sampleInterval = 5.0;
constexpr std::uint64_t MiB = 1024 * 1024;

// Thresholds the made-up traffic stays under, so every tick asks the same questions.
TollwardSettings fourRules() {
    TollwardSettings settings;
    settings.setRules({
        {Uuid::generate(), 60, 4096 * MiB, ActionLevel::notify, true},
        {Uuid::generate(), 300, 16384 * MiB, ActionLevel::ask, true},
        {Uuid::generate(), 3600, 65536 * MiB, ActionLevel::highlight, true},
        {Uuid::generate(), 3600, 131072 * MiB, ActionLevel::enforce, true},
    });
    return settings;
}

int connectionsPerProcess(const benchmark::State& state) {
    return static_cast<int>(state.range(0)) / bench::processCount;
}

// An engine on a hotspot whose tools answer with made-up output; each `next` moves the clock
// on by one sampling interval and has the traffic snapshot grow.
class BusyTick {
public:
    BusyTick(int connectionsPerProcess, const std::filesystem::path& directory,
             int historyApps = bench::appCount)
        : connectionsPerProcess_(connectionsPerProcess) {
        const SystemToolPaths& tools = SystemToolPaths::current();
        commands_.answer(tools.route, {"-n", "get", "default"},
                         "   route to: default\n    gateway: 172.20.10.1\n  interface: en0\n");
        commands_.answer(tools.netstat, {"-ib", "-I", "en0"},
                         "Name Mtu Network Address Ipkts Ierrs Ibytes Opkts Oerrs Obytes Coll\n"
                         "en0 1500 <Link#14> 3c:22:fb:10:20:30 8123456 0 9876543210 4123456 0 "
                         "543210987 0\n");
        commands_.answer(tools.ps, ProcessTable::psArguments, bench::psOutput());
        engine_ = std::make_unique<TollwardEngine>(EngineDependencies{
            .commands = commands_,
            .signals = processes_,
            .executor = executor_,
            .clock = clock_,
            .calendar = Calendar(),
            .stateDirectory = directory,
            .tools = tools,
            .addressScan = {},
            .notifier = {},
            .capabilities = Capabilities(AppEdition::pro, false, true),
            .updateCheck = std::nullopt,
            .explain = std::nullopt,
        });
        engine_->setSettings(fourRules());
        // The first pass sees the hotspot and starts the ledger afresh; the hour goes in after.
        next();
        EngineTestAccess::apply(*engine_, collect());
        EngineTestAccess::restoreLedger(*engine_, bench::pastHour(clock_.now(), historyApps),
                                        clock_.now());
        next();
        EngineTestAccess::apply(*engine_, collect());
    }

    void next() {
        ++tick_;
        clock_.set(clock_.now().adding(sampleInterval));
        snapshot_ = bench::snapshot(tick_, connectionsPerProcess_);
        commands_.answer(SystemToolPaths::current().nettop, Shell::nettopArguments, snapshot_);
        // Only the periodic save's own benchmark saves.
        EngineTestAccess::markSaved(*engine_, clock_.now());
    }

    [[nodiscard]] TickInputs collect() {
        return TickInputs::collect({commands_, SystemToolPaths::current(), {}}, true, true);
    }

    [[nodiscard]] TollwardEngine& engine() { return *engine_; }
    // Runs the background work handed over since the last call.
    void runBackgroundWork() { executor_.runHeldWork(); }
    [[nodiscard]] Date now() const { return clock_.now(); }
    [[nodiscard]] const std::string& snapshotText() const { return snapshot_; }

private:
    int connectionsPerProcess_;
    int tick_ = 0;
    std::string snapshot_;
    testing::ScriptedCommandRunner commands_;
    bench::NoProcesses processes_;
    bench::HoldingExecutor executor_;
    bench::SettableClock clock_;
    std::unique_ptr<TollwardEngine> engine_;
};

// Runs `body` once per iteration on a busy engine, moved on by one tick before each.
template <typename Body>
void onBusyEngine(benchmark::State& state, Body body) {
    const bench::ScratchDirectory directory;
    if (!directory.path()) {
        state.SkipWithError("no temporary directory");
        return;
    }
    BusyTick busy(connectionsPerProcess(state), *directory.path());
    for (auto _ : state) {
        state.PauseTiming();
        busy.next();
        state.ResumeTiming();
        body(busy);
    }
}

void tickApply(benchmark::State& state) {
    onBusyEngine(state,
                 [](BusyTick& busy) { EngineTestAccess::apply(busy.engine(), busy.collect()); });
}
BENCHMARK(tickApply)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void tickParse(benchmark::State& state) {
    const std::string snapshot = bench::snapshot(1, connectionsPerProcess(state));
    const std::string ps = bench::psOutput();
    for (auto _ : state) {
        benchmark::DoNotOptimize(NettopParser::parse(snapshot, "en0").size());
        benchmark::DoNotOptimize(ProcessTable::parse(ps).size());
    }
}
BENCHMARK(tickParse)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The fold alone, into the engine's ledger, the snapshot parsed beforehand.
void tickIngest(benchmark::State& state) {
    const auto table = ProcessTable::parse(bench::psOutput());
    const auto resolve = bench::resolverFor(table);
    const bench::ScratchDirectory directory;
    if (!directory.path()) {
        state.SkipWithError("no temporary directory");
        return;
    }
    BusyTick busy(connectionsPerProcess(state), *directory.path());
    for (auto _ : state) {
        state.PauseTiming();
        busy.next();
        const auto samples = NettopParser::parse(busy.snapshotText(), "en0");
        state.ResumeTiming();
        EngineTestAccess::ingest(busy.engine(), samples, busy.now(), resolve);
    }
}
BENCHMARK(tickIngest)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The window sums of one apply: the usage list, the slow-but-steady apps, the weekly peaks and
// the rules' own lookups.
void tickWindowSums(benchmark::State& state) {
    const bench::ScratchDirectory directory;
    if (!directory.path()) {
        state.SkipWithError("no temporary directory");
        return;
    }
    BusyTick busy(connectionsPerProcess(state), *directory.path());
    const UsageLedger& ledger = EngineTestAccess::ledger(busy.engine());
    const auto& rules = busy.engine().settings().rules();
    for (auto _ : state) {
        const Date now = busy.now();
        const auto lookup = [&](double window) { return ledger.totals(window, now); };
        benchmark::DoNotOptimize(ledger.totals(busy.engine().settings().primaryWindow(), now));
        benchmark::DoNotOptimize(RuleEvaluator::chronicApps(rules, lookup, 0.5, 0.2));
        for (const auto& rule : rules) {
            benchmark::DoNotOptimize(ledger.largest(rule.windowSeconds, now));
        }
        benchmark::DoNotOptimize(RuleEvaluator::evaluate(rules, lookup));
    }
}
BENCHMARK(tickWindowSums)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void tickEvaluation(benchmark::State& state) {
    const auto table = ProcessTable::parse(bench::psOutput());
    onBusyEngine(state, [&table](BusyTick& busy) {
        EngineTestAccess::evaluate(busy.engine(), table, busy.now());
    });
}
BENCHMARK(tickEvaluation)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The ledger, budget and watch time of an hour saved, wherever the work runs.
void tickPeriodicSave(benchmark::State& state) {
    onBusyEngine(state, [](BusyTick& busy) {
        EngineTestAccess::persist(busy.engine());
        busy.runBackgroundWork();
    });
}
BENCHMARK(tickPeriodicSave)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The periodic save's share of the main thread, with an hour of as many apps as the argument
// in the ledger: what it hands to a background thread is not run (saves handed over while one
// waits replace it).
void periodicSaveMainThread(benchmark::State& state) {
    const bench::ScratchDirectory directory;
    if (!directory.path()) {
        state.SkipWithError("no temporary directory");
        return;
    }
    BusyTick busy(1000 / bench::processCount, *directory.path(), static_cast<int>(state.range(0)));
    for (auto _ : state) {
        EngineTestAccess::persist(busy.engine());
    }
}
BENCHMARK(periodicSaveMainThread)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tollward
