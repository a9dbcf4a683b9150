#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

#include "TollwardCore/NetworkLogEntry.hpp"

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
    // A copy of the entries, newest first.
    [[nodiscard]] std::vector<NetworkLogEntry> snapshot() const;
    void clear();

private:
    mutable std::mutex lock_;
    std::deque<NetworkLogEntry> buffer_;
};

}  // namespace tollward
