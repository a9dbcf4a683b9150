/*
 * Makes a uniquely named directory with mkdtemp under the system temporary directory and removes
 * it recursively on destruction, ignoring errors.
 */
#include "tests/support/TemporaryDirectory.hpp"

#include <stdlib.h>

#include <stdexcept>
#include <string>

namespace tollward::testing {

TemporaryDirectory::TemporaryDirectory() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tollward-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so the buffer must be writable.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace tollward::testing
