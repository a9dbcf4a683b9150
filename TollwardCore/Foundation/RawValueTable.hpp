#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace tollward {

// Each case of an enumeration with the text it is stored or sent as, so that both conversions
// read the one table.
template <typename Enum, std::size_t N>
using RawValueTable = std::array<std::pair<Enum, std::string_view>, N>;

// The raw text of `value`; empty only for a value outside the enumeration.
template <typename Enum, std::size_t N>
[[nodiscard]] constexpr std::string_view rawValueIn(const RawValueTable<Enum, N>& table,
                                                    Enum value) noexcept {
    for (const auto& [candidate, raw] : table) {
        if (candidate == value) {
            return raw;
        }
    }
    return {};
}

// The case whose raw text is exactly `raw` (compared case-sensitively), or absent.
template <typename Enum, std::size_t N>
[[nodiscard]] constexpr std::optional<Enum> valueForRawIn(const RawValueTable<Enum, N>& table,
                                                          std::string_view raw) noexcept {
    for (const auto& [candidate, text] : table) {
        if (text == raw) {
            return candidate;
        }
    }
    return std::nullopt;
}

// For a static_assert beside each table: every case listed once, each with its own non-empty
// text, so a case added to the enumeration cannot be left without one.
template <typename Enum, std::size_t N, std::size_t M>
[[nodiscard]] constexpr bool isCompleteRawValueTable(const RawValueTable<Enum, N>& table,
                                                     const std::array<Enum, M>& all) noexcept {
    if (N != M) {
        return false;
    }
    for (std::size_t i = 0; i < N; ++i) {
        if (table[i].second.empty() || rawValueIn(table, all[i]).empty()) {
            return false;
        }
        for (std::size_t j = i + 1; j < N; ++j) {
            if (table[i].first == table[j].first || table[i].second == table[j].second) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace tollward
