/*
 * Helpers for command-line tools. They collect the arguments after the program name and match them
 * against one exact expected list. They also turn output or failure into an exit status, writing
 * results to standard output and complaints to standard error.
 */
#include "SystemTools/Support/Arguments.hpp"

#include <algorithm>
#include <cstdio>

namespace tollward::tools::Arguments {

namespace {

constexpr int usageStatus = 64;  // EX_USAGE

void writeError(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
}

}  // namespace

std::vector<std::string_view> of(int argc, char** argv) {
    std::vector<std::string_view> result;
    for (int i = 1; i < argc; ++i) {
        result.emplace_back(argv[i]);
    }
    return result;
}

bool are(const std::vector<std::string_view>& arguments,
         std::initializer_list<std::string_view> expected) {
    // The four-iterator form also compares lengths, so an extra or missing argument makes the
    // match false.
    return std::equal(arguments.begin(), arguments.end(), expected.begin(), expected.end());
}

int usage(std::string_view line) {
    writeError(std::string("usage: ") + std::string(line));
    return usageStatus;
}

int print(const std::string& output) {
    const bool written = std::fwrite(output.data(), 1, output.size(), stdout) == output.size();
    return written && std::fflush(stdout) == 0 ? 0 : 1;
}

int fail(std::string_view message) {
    writeError(message);
    return 1;
}

}  // namespace tollward::tools::Arguments
