#pragma once

#include "TollwardCore/Foundation/LogSink.hpp"

namespace tollward {

// syslog(3) under the ident "com.velnor.tollward", with the category leading each message.
class SyslogSink final : public LogSink {
public:
    static constexpr const char* ident = "com.velnor.tollward";

    SyslogSink();
    void write(LogLevel level, std::string_view category, std::string_view message) override;
};

}  // namespace tollward
