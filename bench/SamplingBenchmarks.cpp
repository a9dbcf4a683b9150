// The sampling hot paths at a heavy load: one traffic snapshot of 10,000 connections from about
// 500 processes, its folding into the ledger, and the usage query over an hour of buckets.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "TollwardCore/Sampling/NettopParser.hpp"
#include "TollwardCore/Sampling/ProcessTable.hpp"
#include "TollwardCore/Sampling/UsageLedger.hpp"

namespace tollward {
namespace {

constexpr int processCount = 500;
constexpr int connectionsPerProcess = 20;
constexpr int connectionCount = processCount * connectionsPerProcess;
constexpr int appCount = 100;
constexpr double sampleInterval = 5.0;
constexpr double oneHour = 3600.0;
// Peers outside every local range, so each connection of the snapshot counts.
constexpr std::array<int, 8> publicFirstOctets{17, 23, 34, 52, 104, 142, 151, 157};

std::string number(auto value) {
    return std::to_string(value);
}

std::int32_t pidOf(int process) {
    return 300 + process * 7;
}

// Five processes per app: the main executable and helpers in nested bundles.
std::string commandOf(int process) {
    const auto app = number(process % appCount);
    if (process < appCount) {
        return "/Applications/App " + app + ".app/Contents/MacOS/App " + app;
    }
    return "/Applications/App " + app + ".app/Contents/Frameworks/App " + app +
           " Helper.app/Contents/MacOS/App " + app + " Helper (Renderer)";
}

std::string psOutput() {
    std::string text;
    for (int process = 0; process < processCount; ++process) {
        text += "  " + number(pidOf(process)) + "   501 " + number(pidOf(process - process % 5)) +
                " " + commandOf(process) + "\n";
    }
    return text;
}

// The snapshot of tick `tick`: every connection has moved a few more kilobytes than before.
std::string snapshot(int tick) {
    const std::string stamp = "09:41:" + number(10 + tick % 50) + ".123456,";
    std::string text = "time,,interface,bytes_in,bytes_out,\n";
    for (int process = 0; process < processCount; ++process) {
        text += stamp + "App " + number(process % appCount) + " Helper." + number(pidOf(process)) +
                ",,0,0,\n";
        for (int c = 0; c < connectionsPerProcess; ++c) {
            const int connection = process * connectionsPerProcess + c;
            const auto scale = static_cast<std::uint64_t>(tick + 1);
            const auto in = static_cast<std::uint64_t>(connection % 97 + 1) * 1500 * scale;
            const auto out = static_cast<std::uint64_t>(connection % 13 + 1) * 200 * scale;
            const auto localPort = number(49152 + connection % 16000);
            if (c % 4 == 3) {
                text += stamp + "tcp6 2a02:908:1:2::5." + localPort +
                        "<->2606:4700::" + number(connection % 10000) + ".443,en0,";
            } else {
                text += stamp + "tcp4 172.20.10.2:" + localPort + "<->" +
                        number(publicFirstOctets[static_cast<std::size_t>(connection) %
                                                 publicFirstOctets.size()]) +
                        "." + number(connection % 251) + "." + number((connection / 251) % 251) +
                        "." + number(1 + connection % 200) + ":443,en0,";
            }
            text += number(in) + "," + number(out) + ",\n";
        }
    }
    return text;
}

UsageLedger::Resolve resolverFor(const ProcessTable::Table& table) {
    return [&table](std::int32_t pid) -> const ProcessEntry* {
        const auto found = table.find(pid);
        return found == table.end() ? nullptr : &found->second;
    };
}

// Seconds per connection, from the connections handled in every iteration.
benchmark::Counter perConnection(double connections) {
    return benchmark::Counter(
        connections, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void parseSnapshot(benchmark::State& state) {
    const auto text = snapshot(0);
    std::size_t samples = 0;
    for (auto _ : state) {
        const auto parsed = NettopParser::parse(text, "en0");
        samples = parsed.size();
        benchmark::DoNotOptimize(parsed.data());
    }
    state.counters["samples"] = static_cast<double>(samples);
    state.counters["per_connection"] = perConnection(connectionCount);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
BENCHMARK(parseSnapshot)->Unit(benchmark::kMillisecond);

void parseProcessTable(benchmark::State& state) {
    const auto text = psOutput();
    for (auto _ : state) {
        const auto table = ProcessTable::parse(text);
        benchmark::DoNotOptimize(table.size());
    }
    state.counters["per_process"] = benchmark::Counter(
        processCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(parseProcessTable)->Unit(benchmark::kMicrosecond);

// The second of two successive snapshots folded into a ledger that holds the first as its
// baseline: every connection grew, so every one is resolved and counted.
void foldSuccessiveSnapshots(benchmark::State& state) {
    const auto table = ProcessTable::parse(psOutput());
    const auto resolve = resolverFor(table);
    const auto first = NettopParser::parse(snapshot(0), "en0");
    const auto second = NettopParser::parse(snapshot(1), "en0");
    std::size_t apps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            UsageLedger ledger(oneHour, sampleInterval, CountDirection::both);
            ledger.ingest(first, Date(0), resolve);
            state.ResumeTiming();
            apps = ledger.ingest(second, Date(sampleInterval), resolve).size();
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.counters["apps"] = static_cast<double>(apps);
    state.counters["per_connection"] = perConnection(connectionCount);
}
BENCHMARK(foldSuccessiveSnapshots)->Unit(benchmark::kMillisecond);

constexpr int ticksPerHour = static_cast<int>(oneHour / sampleInterval) + 1;

// An hour of buckets, one every 5 s, each with every app. Built once: it takes seconds.
const UsageLedger& hourLedger() {
    static const auto ledger = [] {
        const auto table = ProcessTable::parse(psOutput());
        const auto resolve = resolverFor(table);
        // Two snapshots alternate; the counters of the older one are lower, so each call counts
        // only the connections that grew, enough to fill every bucket with every app.
        const std::vector<std::vector<ConnectionSample>> snapshots{
            NettopParser::parse(snapshot(0), "en0"), NettopParser::parse(snapshot(1), "en0")};
        auto filled = std::make_unique<UsageLedger>(oneHour, sampleInterval, CountDirection::both);
        for (int tick = 0; tick < ticksPerHour; ++tick) {
            filled->ingest(snapshots[static_cast<std::size_t>(tick % 2)],
                           Date(tick * sampleInterval), resolve);
        }
        return filled;
    }();
    return *ledger;
}

// Sums the hour of buckets afresh, as every query does.
void totalsOverOneHour(benchmark::State& state) {
    const auto& ledger = hourLedger();
    const Date now((ticksPerHour - 1) * sampleInterval);
    std::size_t apps = 0;
    for (auto _ : state) {
        const auto totals = ledger.totals(oneHour, now);
        apps = totals.size();
        benchmark::DoNotOptimize(totals.data());
    }
    state.counters["apps"] = static_cast<double>(apps);
    state.counters["buckets"] = ticksPerHour;
    state.counters["per_bucket"] = benchmark::Counter(
        ticksPerHour, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(totalsOverOneHour)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tollward
