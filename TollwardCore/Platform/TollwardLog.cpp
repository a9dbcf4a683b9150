/*
 * Keeps one process-wide log sink behind a mutex. Each category write fetches the sink under the
 * lock and writes outside it. When a write finds no sink, a syslog sink is created first.
 */
#include "TollwardCore/Platform/TollwardLog.hpp"

#include <mutex>

#include "TollwardCore/Platform/SyslogSink.hpp"

namespace tollward {

namespace {

struct SinkHolder {
    std::mutex lock;
    std::shared_ptr<LogSink> sink;
};

SinkHolder& holder() {
    static SinkHolder instance;
    return instance;
}

std::shared_ptr<LogSink> currentSink() {
    SinkHolder& h = holder();
    const std::lock_guard guard(h.lock);
    if (!h.sink) {
        h.sink = std::make_shared<SyslogSink>();
    }
    // The returned shared_ptr copy keeps the sink alive for the whole write, even if setSink
    // replaces it meanwhile.
    return h.sink;
}

}  // namespace

void LogCategory::write(LogLevel level, std::string_view message) const {
    currentSink()->write(level, name_, message);
}

void TollwardLog::setSink(std::shared_ptr<LogSink> sink) {
    SinkHolder& h = holder();
    const std::lock_guard guard(h.lock);
    // A null sink stored here is replaced by a new SyslogSink on the next write.
    h.sink = std::move(sink);
}

}  // namespace tollward
