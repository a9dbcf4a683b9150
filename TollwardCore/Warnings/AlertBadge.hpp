#pragma once

#include <cstdint>
#include <string>

#include "TollwardCore/Foundation/Date.hpp"

namespace tollward::MenuPresentation {

// The last alert, as the menu-bar item shows it: the app and its bytes take over the title
// for a short while, and the symbol keeps a badge until the panel has been opened.
struct AlertBadge {
    static constexpr double takeoverSeconds = 30.0;

    std::string app;
    std::uint64_t bytes = 0;
    Date firedAt;
    bool unread = true;

    // Within the takeover time of `firedAt`; a `firedAt` in the future counts as active.
    [[nodiscard]] bool isActive(Date now) const noexcept;

    bool operator==(const AlertBadge&) const = default;
};

}  // namespace tollward::MenuPresentation
