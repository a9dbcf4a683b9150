#pragma once

#include <cstdint>
#include <string>

// The byte formatter belongs to the menu presentation, but settings texts use it too, so it
// sits below every subsystem.
namespace tollward::MenuPresentation {

// The program's one byte formatter: "0.0 MB" up to "1024.0 MB", then "1.00 GB" and up; a point
// as the decimal separator and no grouping, whatever the locale.
[[nodiscard]] std::string format(std::uint64_t bytes);

}  // namespace tollward::MenuPresentation
