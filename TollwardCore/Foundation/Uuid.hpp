#pragma once

#include <string>
#include <string_view>

// Random (version 4) UUIDs in the upper-case hyphenated text the state files store.
namespace tollward::Uuid {

[[nodiscard]] std::string generate();

// True for 8-4-4-4-12 hexadecimal digits, in either case.
[[nodiscard]] bool isValid(std::string_view text);

// The upper-case form of a valid UUID text, so ids compare equal however they were written.
[[nodiscard]] std::string normalized(std::string_view text);

}  // namespace tollward::Uuid
