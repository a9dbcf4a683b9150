#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "TollwardCore/Foundation/Date.hpp"

namespace tollward::BlockedAppTrigger {

// Apps the user allowed until their current transfer finishes. An allowance ends once the app
// has stayed below the trigger's floor for two minutes, or when it has not been looked at for
// longer than that. Held in memory only.
class TransferWatcher {
public:
    static constexpr double quietSeconds = 120.0;

    // Starts (or restarts) an allowance for the app.
    void allow(const std::string& app, Date at);
    void cancel(const std::string& app);
    [[nodiscard]] bool isAllowing(const std::string& app) const;
    // Looks at the app with the bytes it moved in the last minute; whether it is still allowed.
    bool stillAllowed(const std::string& app, std::uint64_t movingBytes, Date at);
    // Moves every time kept back by `seconds`: the wall clock was set back that far.
    void moveBack(double seconds);

    bool operator==(const TransferWatcher&) const = default;

private:
    struct Allowance {
        std::optional<Date> quietSince;  // absent while the app is moving data
        Date lastObservedAt;
        bool operator==(const Allowance&) const = default;
    };

    std::map<std::string, Allowance> allowances_;
};

}  // namespace tollward::BlockedAppTrigger
