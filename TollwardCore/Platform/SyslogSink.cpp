/*
 * Sends log messages to syslog(3), opened with the process id added, and maps each LogLevel to a
 * syslog priority.
 */
#include "TollwardCore/Platform/SyslogSink.hpp"

#include <syslog.h>

#include <string>

namespace tollward {

namespace {

int priority(LogLevel level) {
    switch (level) {
        case LogLevel::debug:
            return LOG_DEBUG;
        case LogLevel::info:
            return LOG_INFO;
        case LogLevel::error:
            return LOG_ERR;
    }
    // Reached only for a value outside the listed cases, which is then logged as an error.
    return LOG_ERR;
}

}  // namespace

SyslogSink::SyslogSink() {
    openlog(ident, LOG_PID, LOG_USER);
}

void SyslogSink::write(LogLevel level, std::string_view category, std::string_view message) {
    // The views are copied because %s needs null-terminated text; passing the text through %s also
    // keeps any % in it from being read as a format.
    const std::string category_text(category);
    const std::string message_text(message);
    syslog(priority(level), "[%s] %s", category_text.c_str(), message_text.c_str());
}

}  // namespace tollward
