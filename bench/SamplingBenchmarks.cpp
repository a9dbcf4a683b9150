// The sampling hot paths at a heavy load: one traffic snapshot of 10,000 connections from about
// 500 processes, its folding into the ledger, and the usage query over an hour of buckets.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "TollwardCore/Sampling/NettopParser.hpp"
#include "TollwardCore/Sampling/ProcessTable.hpp"
#include "TollwardCore/Sampling/UsageLedger.hpp"
#include "bench/TrafficGenerators.hpp"

namespace tollward {
namespace {

constexpr int connectionsPerProcess = 20;
constexpr int connectionCount = bench::processCount * connectionsPerProcess;
constexpr double sampleInterval = 5.0;
constexpr double oneHour = 3600.0;

using bench::processCount;
using bench::psOutput;
using bench::resolverFor;

std::string snapshot(int tick) {
    return bench::snapshot(tick, connectionsPerProcess);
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

// The usage query over a whole hour of buckets.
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

// The heap in use, allocator overhead included.
std::size_t heapInUse() {
    return mallinfo2().uordblks;
}

// What an hour of buckets of as many apps as the argument, five processes each, takes in a
// ledger: bytes per bucket and app.
void ledgerMemory(benchmark::State& state) {
    const int apps = static_cast<int>(state.range(0));
    const Date now = Date(oneHour);
    const auto hour = bench::pastHour(now, apps);
    double perBucketAndApp = 0;
    for (auto _ : state) {
        const std::size_t before = heapInUse();
        UsageLedger ledger(oneHour, sampleInterval, CountDirection::both);
        ledger.restore(hour);
        const std::size_t after = heapInUse();
        perBucketAndApp = static_cast<double>(after - before) /
                          static_cast<double>(hour.buckets.size() * static_cast<std::size_t>(apps));
        benchmark::DoNotOptimize(ledger.total(bench::appLabel(0), oneHour, now));
    }
    state.counters["bytes_per_bucket_and_app"] = perBucketAndApp;
}
BENCHMARK(ledgerMemory)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tollward
