#pragma once

#include <string>

namespace tollward {

// The verdict on the default route: whether it is metered, its interface (empty when there is
// no default route) and gateway (empty when it has none) and one line that explains the verdict.
struct MeteredStatus {
    bool isMetered = false;
    std::string interface;
    std::string gateway;
    std::string detail;

    // What the program holds before its first look at the route.
    [[nodiscard]] static MeteredStatus notCheckedYet() {
        return {false, "", "", "Not checked yet"};
    }

    bool operator==(const MeteredStatus&) const = default;
};

}  // namespace tollward
