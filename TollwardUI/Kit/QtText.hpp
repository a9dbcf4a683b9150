#pragma once

#include <QString>
#include <string_view>

namespace tollward {

// The core's UTF-8 text as Qt text; bytes that are not UTF-8 show as U+FFFD.
[[nodiscard]] inline QString qtText(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace tollward
