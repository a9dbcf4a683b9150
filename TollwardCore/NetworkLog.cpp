/*
 * Backs the shared request log with one lazily built instance and a deque guarded by a single
 * mutex, which record, snapshot and clear each hold for their whole body.
 */
#include "TollwardCore/NetworkLog.hpp"

#include <utility>

namespace tollward {

NetworkLog& NetworkLog::shared() {
    static NetworkLog log;
    return log;
}

void NetworkLog::record(NetworkLogEntry entry) {
    const std::lock_guard guard(lock_);
    buffer_.push_front(std::move(entry));
    // New entries go in at the front, so trimming from the back drops the oldest.
    while (buffer_.size() > capacity) {
        buffer_.pop_back();
    }
}

std::vector<NetworkLogEntry> NetworkLog::snapshot() const {
    const std::lock_guard guard(lock_);
    return {buffer_.begin(), buffer_.end()};
}

void NetworkLog::clear() {
    const std::lock_guard guard(lock_);
    buffer_.clear();
}

}  // namespace tollward
