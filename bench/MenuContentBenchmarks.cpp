// The menu panel's rebuild after an engine change, on a machine with 200 apps in the usage
// list, 20 of them paused and a full event log: what each tick costs while the panel is open.
// Drawn on the offscreen platform unless the environment chooses another.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardUI/MenuBar/MenuContent.hpp"
#include "TollwardUI/Runtime/NetworkSettingsOpener.hpp"
#include "TollwardUI/Runtime/UrlOpener.hpp"
#include "bench/QuietServices.hpp"
#include "tests/support/EngineTestAccess.hpp"

namespace tollward {
namespace {

using bench::IdleExecutor;
using bench::NoProcesses;
using bench::SilentCommands;

// Refuses every request to open the network settings, so nothing outside the process opens while
// the panel runs.
class NoNetworkSettings final : public NetworkSettingsOpener {
protected:
    bool start(const Command&) override { return false; }
};

class NoLinks final : public UrlOpener {
protected:
    // Refuses every link, for the same reason.
    bool openChecked(const QUrl&) override { return false; }
};

constexpr std::uint64_t KiB = 1024;

// Builds 200 apps whose usage falls in steps of 200 KiB: App 0 has 200 × 200 KiB = 40,000 KiB and
// App 199 has 200 KiB. Each has one pid, 10000 + i.
std::vector<AppUsage> busyUsage() {
    std::vector<AppUsage> usage;
    for (int i = 0; i < 200; ++i) {
        usage.push_back({"App " + std::to_string(i),
                         static_cast<std::uint64_t>(200 - i) * 200 * KiB,
                         {10000 + i}});
    }
    return usage;
}

// Everything up to show() is set up once; only the rebuild and the posted events that follow it
// are timed.
void panelRebuild(benchmark::State& state) {
    const bench::ScratchDirectory scratch;
    if (!scratch.path()) {
        state.SkipWithError("no temporary directory");
        return;
    }
    SilentCommands commands;
    NoProcesses processes;
    IdleExecutor executor;
    const bench::SettableClock clock;
    NoNetworkSettings networkSettings;
    NoLinks links;
    TollwardEngine engine(EngineDependencies{
        .commands = commands,
        .signals = processes,
        .executor = executor,
        .clock = clock,
        .calendar = Calendar(),
        .stateDirectory = *scratch.path(),
        .tools = SystemToolPaths::current(),
        .addressScan = {},
        .notifier = {},
        .capabilities = Capabilities(AppEdition::pro, false, true),
        .updateCheck = std::nullopt,
        .explain = std::nullopt,
    });
    const Date now = clock.now();
    const std::vector<AppUsage> usage = busyUsage();
    EngineTestAccess::setUsage(engine, usage);
    std::vector<SuspendedApp> paused;
    // Pauses every tenth app, i × 10 for i from 0 to 19, with the pid that busyUsage gave it. For
    // example, i = 3 pauses App 30 with pid 10030.
    for (int i = 0; i < 20; ++i) {
        paused.emplace_back(usage[static_cast<std::size_t>(i) * 10].app,
                            std::vector<std::int32_t>{10000 + i * 10}, 0, now);
    }
    EngineTestAccess::setSuspended(engine, paused);
    EngineTestAccess::setChronic(engine, {"App 1", "App 3"});
    // Fills the log with 200 entries that cycle over 50 app names, so each name appears four
    // times.
    for (int i = 0; i < 200; ++i) {
        EngineTestAccess::append(engine, TollwardEvent::Kind::info,
                                 "App " + std::to_string(i % 50) + " snoozed for 15min");
    }
    // The panel is shown before the loop, so each rebuild works on a panel that is already
    // visible.
    MenuContent content(engine, {}, networkSettings, links);
    content.show();
    for (auto _ : state) {
        content.rebuild();
        // Shows and lays the new rows out, as the event loop would before drawing them.
        QCoreApplication::sendPostedEvents();
    }
}
BENCHMARK(panelRebuild)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tollward

int main(int argc, char** argv) {
    // The platform plugin is chosen when QApplication is constructed, so this must come before it.
    // A platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
