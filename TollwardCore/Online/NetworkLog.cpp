/*
 * Backs the shared request log and the send helper the network clients use. sendAndRecord times
 * the exchange, records it and hands the response back unchanged. One mutex guards the deque in
 * record, snapshot and clear.
 */
#include "TollwardCore/Online/NetworkLog.hpp"

#include <utility>

namespace tollward {

NetworkLog& NetworkLog::shared() {
    static NetworkLog log;
    return log;
}

void NetworkLog::record(NetworkLogEntry entry) {
    const std::lock_guard guard(lock_);
    buffer_.push_front(std::move(entry));
    while (buffer_.size() > capacity) {
        buffer_.pop_back();
    }
}

std::optional<HttpTransport::Response> NetworkLog::sendAndRecord(
    HttpTransport& transport, const Clock& clock, const HttpTransport::Request& request,
    NetworkLogEntry::Service service, NetworkLogEntry::Action action) {
    // The transport call runs outside the lock, which only record takes, so a slow request does
    // not hold up logging on other threads.
    const Date startedAt = clock.now();
    auto response = transport.send(request);
    const Date endedAt = clock.now();
    // A missing response is logged as zero bytes.
    const std::int64_t bodyBytes = response ? response->bodyBytes : 0;
    record(NetworkLogEntry::make(service, action, response, bodyBytes, startedAt, endedAt));
    return response;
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
