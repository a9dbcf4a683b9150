/*
 * Reads a whole file through plain read calls in 4096-byte chunks until end of file, as /proc
 * files report no size ahead.
 */
#include "TollwardCore/Platform/ProcText.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tollward::ProcText {

std::optional<std::string> read(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return std::nullopt;
    }
    std::string text;
    char chunk[4096];
    bool failed = false;
    for (;;) {
        const ssize_t count = ::read(descriptor, chunk, sizeof chunk);
        // An interrupted read is retried and keeps the text gathered so far.
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // Any other error discards everything read, so partial text is never returned.
        failed = count < 0;
        if (count <= 0) {
            break;
        }
        text.append(chunk, static_cast<std::size_t>(count));
    }
    ::close(descriptor);
    if (failed) {
        return std::nullopt;
    }
    return text;
}

}  // namespace tollward::ProcText
