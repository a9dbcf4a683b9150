#pragma once

#include <memory>
#include <string_view>

#include "TollwardCore/Foundation/LogLevel.hpp"
#include "TollwardCore/Foundation/LogSink.hpp"

namespace tollward {

// One category of the program's log. Writing never fails as far as the caller can tell.
class LogCategory {
public:
    constexpr explicit LogCategory(std::string_view name) noexcept : name_(name) {}

    [[nodiscard]] constexpr std::string_view name() const noexcept { return name_; }
    void write(LogLevel level, std::string_view message) const;
    void error(std::string_view message) const { write(LogLevel::error, message); }
    void info(std::string_view message) const { write(LogLevel::info, message); }

private:
    std::string_view name_;
};

// The program's log: the system log by default, any sink in tests.
namespace TollwardLog {

inline constexpr LogCategory shell{"shell"};
inline constexpr LogCategory sampling{"sampling"};
// State files that could not be read or written, and values the program set back in them.
inline constexpr LogCategory storage{"storage"};
// What keeps the program from sending requests at all.
inline constexpr LogCategory network{"network"};

// A finished command that took at least this many seconds is logged as slow.
inline constexpr double slowCommandThreshold = 1.0;

// Replaces the process-wide sink; null restores the system log. Safe from any thread.
void setSink(std::shared_ptr<LogSink> sink);

}  // namespace TollwardLog

}  // namespace tollward
