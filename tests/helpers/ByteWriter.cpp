// Writes "x" to its standard output: the given number of bytes, then exits, or without end.
// Usage: ByteWriter [bytes]

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc > 2) {
        return 2;
    }
    const bool endless = argc == 1;
    std::uint64_t left = endless ? 0 : std::strtoull(argv[1], nullptr, 10);
    std::array<char, 65536> block{};
    block.fill('x');
    while (endless || left > 0) {
        const std::size_t size =
            endless ? block.size() : std::min<std::uint64_t>(left, block.size());
        const ssize_t written = ::write(STDOUT_FILENO, block.data(), size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return 1;
        }
        if (!endless) {
            left -= static_cast<std::uint64_t>(written);
        }
    }
    return 0;
}
