#pragma once

#include <stdlib.h>

#include <ctime>
#include <optional>
#include <string>

namespace tollward::testing {

// New York's rules, summer time included.
inline constexpr const char* newYork = "EST5EDT,M3.2.0,M11.1.0";

// Pins the process's local time zone (a POSIX TZ string) for the length of a test.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        if (const char* old = getenv("TZ")) {
            previous_ = old;
        }
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (previous_) {
            setenv("TZ", previous_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> previous_;
};

}  // namespace tollward::testing
