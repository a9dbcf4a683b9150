// One write of the engine's settings: applying it to the ledger and budget and saving
// "settings.json" atomically. The plan tab's name field makes one on every keystroke.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "TollwardCore/Engine/TollwardEngine.hpp"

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

void settingsWrite(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tollward-bench-XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const std::filesystem::path directory = pattern;
    SilentCommands commands;
    NoProcesses processes;
    IdleExecutor executor;
    FixedClock clock;
    {
        TollwardEngine engine(EngineDependencies{
            .commands = commands,
            .signals = processes,
            .executor = executor,
            .clock = clock,
            .calendar = Calendar(),
            .stateDirectory = directory,
            .tools = SystemToolPaths::current(),
            .addressScan = {},
            .notifier = {},
            .capabilities = Capabilities(AppEdition::pro, false, true),
            .updateCheck = std::nullopt,
            .explain = std::nullopt,
        });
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
    std::filesystem::remove_all(directory);
}
BENCHMARK(settingsWrite)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tollward
