#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace tollward {

// A string replaced by what support may see of it: its length in user-perceived characters
// and a coarse shape.
struct RedactedString {
    enum class Shape { uuid, timestamp, path, other };
    static constexpr std::array<Shape, 4> allShapes{Shape::uuid, Shape::timestamp, Shape::path,
                                                    Shape::other};

    std::size_t characterCount = 0;
    Shape shape = Shape::other;

    [[nodiscard]] static std::string_view rawValue(Shape shape) noexcept;
    [[nodiscard]] static std::optional<Shape> shapeFromRawValue(std::string_view raw) noexcept;

    bool operator==(const RedactedString&) const = default;
};

}  // namespace tollward
