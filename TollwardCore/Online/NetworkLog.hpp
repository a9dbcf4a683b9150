#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "TollwardCore/Foundation/Clock.hpp"
#include "TollwardCore/Online/NetworkLogEntry.hpp"
#include "TollwardCore/Platform/HttpTransport.hpp"

namespace tollward {

// The in-memory log of the program's own HTTP requests: the newest 200, newest first, never
// saved. Safe to use from any thread.
class NetworkLog final {
public:
    static constexpr std::size_t capacity = 200;

    // The process-wide log the application hands to both network clients.
    [[nodiscard]] static NetworkLog& shared();

    NetworkLog() = default;
    NetworkLog(const NetworkLog&) = delete;
    NetworkLog& operator=(const NetworkLog&) = delete;

    // Puts the entry first and drops the oldest beyond the capacity.
    void record(NetworkLogEntry entry);
    // Sends the request and records the exchange, timed by `clock`, before the caller judges
    // the answer; so every request the clients make is logged alike, failed ones too.
    [[nodiscard]] std::optional<HttpTransport::Response> sendAndRecord(
        HttpTransport& transport, const Clock& clock, const HttpTransport::Request& request,
        NetworkLogEntry::Service service, NetworkLogEntry::Action action);
    // A copy of the entries, newest first.
    [[nodiscard]] std::vector<NetworkLogEntry> snapshot() const;
    void clear();

private:
    mutable std::mutex lock_;
    std::deque<NetworkLogEntry> buffer_;
};

}  // namespace tollward
