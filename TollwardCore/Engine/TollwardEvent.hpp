#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TollwardCore/Foundation/Date.hpp"

namespace tollward {

// One line of the engine's event log. Events live in memory only.
struct TollwardEvent {
    enum class Kind { info, warning, enforced };
    static constexpr std::array<Kind, 3> allKinds{Kind::info, Kind::warning, Kind::enforced};

    [[nodiscard]] static std::string_view rawValue(Kind kind) noexcept;
    // Absent for any text other than "info", "warning" and "enforced".
    [[nodiscard]] static std::optional<Kind> kindFromRawValue(std::string_view raw) noexcept;

    std::string id;  // a fresh upper-case UUID per event
    Date at;
    Kind kind = Kind::info;
    std::string message;

    // App names as a message lists them: "a, b, c".
    [[nodiscard]] static std::string listed(const std::vector<std::string>& names);

    // A new event with a fresh id.
    TollwardEvent(Date time, Kind eventKind, std::string text);

    bool operator==(const TollwardEvent&) const = default;
};

}  // namespace tollward
