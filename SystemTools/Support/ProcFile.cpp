/*
 * Reads a whole file into a string through raw open and read calls. readLine strips one final line
 * feed for files that hold a single value.
 */
#include "SystemTools/Support/ProcFile.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tollward::tools::ProcFile {

std::optional<std::string> read(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::string contents;
    char buffer[8192];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is retried rather than treated as a failure.
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            close(fd);
            return std::nullopt;
        }
        // Only a zero count marks the end; a short read does not, so reading continues until then.
        if (count == 0) {
            break;
        }
        contents.append(buffer, static_cast<std::size_t>(count));
    }
    close(fd);
    return contents;
}

std::optional<std::string> readLine(const std::string& path) {
    auto contents = read(path);
    if (contents && contents->ends_with('\n')) {
        contents->pop_back();
    }
    return contents;
}

}  // namespace tollward::tools::ProcFile
