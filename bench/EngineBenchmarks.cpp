// The engine's costs that a person feels: one write of the settings (applying it to the ledger
// and budget and saving "settings.json" atomically; the plan tab's name field makes one on
// every keystroke), and the per-app summaries of one panel redraw.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "TollwardCore/Engine/TollwardEngine.hpp"
// Fills the history directly, as no public operation writes thousands of records at once.
#include "tests/support/EngineTestAccess.hpp"

namespace tollward {
namespace {

// No tool answers, no process exists and no work is ever run: the write touches none of them.
class SilentCommands final : public CommandRunner {
public:
    std::optional<std::string> run(const std::string&, const std::vector<std::string>&,
                                   double) override {
        return std::nullopt;
    }
};

class NoProcesses final : public ProcessSignals {
public:
    bool send(std::int32_t, int) override { return false; }
    bool sendChecked(std::int32_t, int, const std::function<bool()>&) override { return false; }
    bool isAlive(std::int32_t) override { return false; }
    bool launchDetached(const std::string&, const std::vector<std::string>&) override {
        return false;
    }
};

class IdleExecutor final : public Executor {
public:
    void postToMain(Task) override {}
    void runInBackground(Task) override {}
    void runInBackgroundAfter(double, Task) override {}
    TimerId scheduleOnMain(double, Task) override { return 0; }
    TimerId startRepeating(double, Task) override { return 0; }
    void cancel(TimerId) override {}
};

class FixedClock final : public Clock {
public:
    Date now() const override { return Date::fromUnixTime(1710504000.0); }
};

// An engine in a fresh temporary directory over the fakes above, removed with it.
class BenchEngine {
public:
    BenchEngine() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tollward-bench-XXXXXX");
        if (mkdtemp(pattern.data()) == nullptr) {
            return;
        }
        directory_ = pattern;
        engine_.emplace(EngineDependencies{
            .commands = commands_,
            .signals = processes_,
            .executor = executor_,
            .clock = clock_,
            .calendar = Calendar(),
            .stateDirectory = directory_,
            .tools = SystemToolPaths::current(),
            .addressScan = {},
            .notifier = {},
            .capabilities = Capabilities(AppEdition::pro, false, true),
            .updateCheck = std::nullopt,
            .explain = std::nullopt,
        });
    }
    ~BenchEngine() {
        engine_.reset();
        if (!directory_.empty()) {
            std::filesystem::remove_all(directory_);
        }
    }
    BenchEngine(const BenchEngine&) = delete;
    BenchEngine& operator=(const BenchEngine&) = delete;

    // Absent when no temporary directory could be made.
    [[nodiscard]] TollwardEngine* engine() { return engine_ ? &*engine_ : nullptr; }
    [[nodiscard]] Date now() const { return clock_.now(); }

private:
    SilentCommands commands_;
    NoProcesses processes_;
    IdleExecutor executor_;
    FixedClock clock_;
    std::filesystem::path directory_;
    std::optional<TollwardEngine> engine_;
};

void settingsWrite(benchmark::State& state) {
    BenchEngine bench;
    TollwardEngine* engine = bench.engine();
    if (engine == nullptr) {
        state.SkipWithError("no temporary directory");
        return;
    }
    int keystroke = 0;
    for (auto _ : state) {
        const std::string name = "Travel " + std::to_string(++keystroke % 100);
        engine->editSettings([&name](TollwardSettings& settings) {
            auto profile = settings.activeProfile();
            profile.name = name;
            settings.setActiveProfile(profile);
        });
    }
}
BENCHMARK(settingsWrite)->Unit(benchmark::kMicrosecond);

// The action summaries of a panel redraw: one for each of 40 rows, over a full 6-hour history
// of 5,000 enforcements and asks spread over 100 apps.
void panelActionSummaries(benchmark::State& state) {
    BenchEngine bench;
    TollwardEngine* engine = bench.engine();
    if (engine == nullptr) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const Date now = bench.now();
    EnforcementHistory history;
    for (int i = 0; i < 5000; ++i) {
        const bool asked = i % 2 == 1;
        history.records.push_back(
            {"App" + std::to_string(i % 100),
             now.adding(-EnforcementHistory::windowSeconds * i / 5000.0),
             1024u * static_cast<std::uint64_t>(i),
             asked ? std::nullopt : std::optional(EnforcementAction::suspend),
             asked ? std::nullopt : std::optional<std::string>("1min"), std::nullopt,
             asked ? EnforcementHistory::Kind::asked : EnforcementHistory::Kind::enforced});
    }
    EngineTestAccess::setEnforcementHistory(*engine, std::move(history));
    std::vector<std::string> rows;
    for (int row = 0; row < 40; ++row) {
        rows.push_back("App" + std::to_string(row));
    }
    for (auto _ : state) {
        for (const auto& app : rows) {
            benchmark::DoNotOptimize(engine->actionSummary(app, now));
        }
    }
}
BENCHMARK(panelActionSummaries)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tollward
