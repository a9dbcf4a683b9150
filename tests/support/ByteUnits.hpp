/*
 * Binary byte-size constants for tests: MB is 1,048,576 bytes.
 */
#pragma once

#include <cstdint>

namespace tollward::testing {

inline constexpr std::uint64_t MB = 1024 * 1024;
inline constexpr std::uint64_t GB = 1024 * MB;

}  // namespace tollward::testing
