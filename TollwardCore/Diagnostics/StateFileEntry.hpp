#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "TollwardCore/Diagnostics/StateFileKind.hpp"
#include "TollwardCore/Foundation/Date.hpp"

namespace tollward {

// One entry of the state directory as the report lists it; `name` is the file's name exactly
// as the directory holds it (not necessarily UTF-8), and identifies the entry.
struct StateFileEntry {
    std::string name;
    // 0 when the system reports no size.
    std::uint64_t byteCount = 0;
    std::optional<Date> modifiedAt;
    StateFileKind kind = StateFileKind::unknown;

    bool operator==(const StateFileEntry&) const = default;
};

}  // namespace tollward
