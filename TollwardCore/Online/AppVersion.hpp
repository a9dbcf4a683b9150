#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tollward {

// A dotted version number of one to four parts. Equality, ordering and hashing treat it as
// padded with zeros to four parts, so 1.2, 1.2.0 and 1.2.0.0 are the same version.
class AppVersion {
public:
    static constexpr std::size_t maximumComponents = 4;

    // Absent unless the text, trimmed of white space and line breaks, is one to four dot-separated
    // runs of the ASCII digits 0 to 9, each of which fits a signed 64-bit integer.
    [[nodiscard]] static std::optional<AppVersion> parse(std::string_view text);

    [[nodiscard]] const std::vector<std::int64_t>& components() const noexcept {
        return components_;
    }
    // The components as written plain decimal numbers joined by ".", so 01.2 gives "1.2".
    [[nodiscard]] std::string dottedText() const;

    [[nodiscard]] std::size_t hash() const noexcept;

    friend bool operator==(const AppVersion& left, const AppVersion& right) noexcept;
    friend std::strong_ordering operator<=>(const AppVersion& left,
                                            const AppVersion& right) noexcept;

private:
    explicit AppVersion(std::vector<std::int64_t> components) noexcept
        : components_(std::move(components)) {}

    [[nodiscard]] std::int64_t padded(std::size_t index) const noexcept {
        return index < components_.size() ? components_[index] : 0;
    }

    std::vector<std::int64_t> components_;
};

}  // namespace tollward

template <>
struct std::hash<tollward::AppVersion> {
    std::size_t operator()(const tollward::AppVersion& version) const noexcept {
        return version.hash();
    }
};
