/*
 * Formats a message as one line stamped with the time in UTC, and appends it to the log file in
 * the state directory. The directory is prepared first. If that fails, or the file will not open,
 * the call returns without writing.
 */
#include "Tollward/NotificationLog.hpp"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <utility>

#include "TollwardCore/Foundation/Numeric.hpp"
#include "TollwardCore/Storage/Persistence.hpp"

namespace tollward {

NotificationLog::NotificationLog(std::filesystem::path directory, const Clock& clock)
    : directory_(std::move(directory)), clock_(clock) {}

std::string NotificationLog::line(Date at, std::string_view message) {
    // The time is floored, then clamped to 64 bits, so a fractional or out-of-range time still
    // gives a valid time_t; 1.9 seconds becomes 1.
    const time_t seconds = static_cast<time_t>(Numeric::clampToInt64(std::floor(at.unixTime())));
    tm fields{};
    std::array<char, 32> stamp{};
    if (gmtime_r(&seconds, &fields) == nullptr ||
        strftime(stamp.data(), stamp.size(), "%Y-%m-%d %H:%M:%S +0000", &fields) == 0) {
        // When the conversion fails, the stamp is left empty and the line starts with "[] ", so
        // the message is still written.
        stamp = {};
    }
    std::string result = "[";
    result += stamp.data();
    result += "] ";
    result += message;
    result += '\n';
    return result;
}

void NotificationLog::append(std::string_view message) const {
    if (!Persistence::prepareDirectory(directory_)) {
        return;
    }
    const std::string text = line(clock_.now(), message);
    // O_APPEND puts each write at the file's current end. The 0600 mode applies only when the file
    // is created here.
    const int descriptor =
        ::open(path().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (descriptor < 0) {
        return;
    }
    // One write, so that a line is never interleaved with another writer's.
    while (::write(descriptor, text.data(), text.size()) < 0 && errno == EINTR) {
    }
    ::close(descriptor);
}

}  // namespace tollward
