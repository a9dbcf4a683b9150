/*
 * A log sink that keeps every line in memory under a mutex, and a guard that installs it as the
 * global sink for its lifetime, so a test can read back what was logged. Readers get copies taken
 * under the lock, so they can run while other threads keep writing.
 */
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "TollwardCore/Foundation/LogSink.hpp"
#include "TollwardCore/Platform/TollwardLog.hpp"

namespace tollward::testing {

struct LogLine {
    LogLevel level;
    std::string category;
    std::string message;

    bool operator==(const LogLine&) const = default;
};

// Records every log line; install it for the length of a test with ScopedLogCapture.
class CapturingLogSink final : public LogSink {
public:
    // Copies the category and message into owned strings, so a stored line does not depend on the
    // caller's buffers.
    void write(LogLevel level, std::string_view category, std::string_view message) override {
        const std::lock_guard guard(lock_);
        lines_.push_back({level, std::string(category), std::string(message)});
    }

    [[nodiscard]] std::vector<LogLine> lines() const {
        const std::lock_guard guard(lock_);
        return lines_;
    }

    // The messages written to one category, in order.
    [[nodiscard]] std::vector<std::string> messages(std::string_view category) const {
        const std::lock_guard guard(lock_);
        std::vector<std::string> result;
        for (const auto& line : lines_) {
            if (line.category == category) {
                result.push_back(line.message);
            }
        }
        return result;
    }

private:
    // Mutable so the const readers can still lock it.
    mutable std::mutex lock_;
    std::vector<LogLine> lines_;
};

class ScopedLogCapture {
public:
    ScopedLogCapture() : sink_(std::make_shared<CapturingLogSink>()) {
        TollwardLog::setSink(sink_);
    }
    // Sets the sink to null rather than restoring an earlier one, so an inner capture ending
    // leaves an outer capture uninstalled.
    ~ScopedLogCapture() { TollwardLog::setSink(nullptr); }
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

    [[nodiscard]] const CapturingLogSink& sink() const { return *sink_; }

private:
    std::shared_ptr<CapturingLogSink> sink_;
};

}  // namespace tollward::testing
