#pragma once

#include <string_view>

#include "TollwardCore/Foundation/LogLevel.hpp"

namespace tollward {

// Where log lines go; the program writes to the system log, tests capture the lines.
// Implementations must accept writes from any thread.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void write(LogLevel level, std::string_view category, std::string_view message) = 0;
};

}  // namespace tollward
