#pragma once

// Made-up tool output of a busy machine: about 500 processes of 100 apps, each process with the
// same number of connections, every connection to a peer outside the local network.
#include <array>
#include <cstdint>
#include <string>

#include "TollwardCore/Sampling/ProcessTable.hpp"
#include "TollwardCore/Sampling/UsageLedger.hpp"

namespace tollward::bench {

inline constexpr int processCount = 500;
inline constexpr int appCount = 100;
// Peers outside every local range, so each connection of the snapshot counts.
inline constexpr std::array<int, 8> publicFirstOctets{17, 23, 34, 52, 104, 142, 151, 157};

inline std::string number(auto value) {
    return std::to_string(value);
}

inline std::int32_t pidOf(int process) {
    return 300 + process * 7;
}

// Five processes per app: the main executable and helpers in nested bundles.
inline std::string commandOf(int process) {
    const auto app = number(process % appCount);
    if (process < appCount) {
        return "/Applications/App " + app + ".app/Contents/MacOS/App " + app;
    }
    return "/Applications/App " + app + ".app/Contents/Frameworks/App " + app +
           " Helper.app/Contents/MacOS/App " + app + " Helper (Renderer)";
}

// The app label of the processes of app `index`.
inline std::string appLabel(int index) {
    return "App " + number(index);
}

inline std::string psOutput() {
    std::string text;
    for (int process = 0; process < processCount; ++process) {
        text += "  " + number(pidOf(process)) + "   501 " + number(pidOf(process - process % 5)) +
                " " + commandOf(process) + "\n";
    }
    return text;
}

// The snapshot of tick `tick`: every connection has moved a few more kilobytes than before.
inline std::string snapshot(int tick, int connectionsPerProcess) {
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

// The hour before `now`, one bucket every 5 s, each with every one of `apps` apps and five
// processes of each.
inline UsageLedger::Snapshot pastHour(Date now, int apps) {
    constexpr int bucketsPerHour = 720;
    constexpr double sampleInterval = 5.0;
    UsageLedger::Snapshot hour;
    for (int b = 0; b < bucketsPerHour; ++b) {
        UsageLedger::Bucket bucket{now.adding(-sampleInterval * (bucketsPerHour - b)), {}, {}};
        for (int app = 0; app < apps; ++app) {
            const std::string label = appLabel(app);
            bucket.usage[label] = 1'000'000 + static_cast<std::uint64_t>(app) * 10'000;
            auto& pids = bucket.pids[label];
            for (int process = 0; process < 5; ++process) {
                pids.insert(pidOf(app + process * apps));
            }
        }
        hour.buckets.push_back(std::move(bucket));
    }
    return hour;
}

inline UsageLedger::Resolve resolverFor(const ProcessTable::Table& table) {
    return [&table](std::int32_t pid) -> const ProcessEntry* {
        const auto found = table.find(pid);
        return found == table.end() ? nullptr : &found->second;
    };
}

}  // namespace tollward::bench
