#pragma once

#include <string>
#include <string_view>

// Checks on the addresses the program reaches or offers to open.
namespace tollward::WebAddress {

// True when the text is a well-formed URL whose scheme, in any letter case, is "https" and
// whose authority names a non-empty host.
[[nodiscard]] bool isSecure(std::string_view text);

// The host a well-formed URL names, in lower case; empty for any other text.
[[nodiscard]] std::string host(std::string_view text);

}  // namespace tollward::WebAddress
