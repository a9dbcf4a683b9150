#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "TollwardCore/Engine/AppEdition.hpp"

namespace tollward {

// What this process may do, decided once when the engine is built: whether the per-app traffic
// sampler may run and whether other apps may be paused or quit.
struct Capabilities {
    // Set, with any value, inside the system's app sandbox.
    static constexpr std::string_view sandboxKey = "APP_SANDBOX_CONTAINER_ID";
    // Set inside a Flatpak sandbox, where other processes cannot be signalled either.
    static constexpr std::string_view flatpakKey = "FLATPAK_ID";

    // Whether the process environment holds the key (an empty value counts as set).
    using HasEnvironmentKey = std::function<bool(std::string_view key)>;

    AppEdition edition = AppEdition::pro;
    bool sandboxed = false;
    bool canSampleTraffic = true;
    bool canEnforce = true;

    Capabilities() = default;
    // Stepping in needs the full edition outside a sandbox; sampling does not enter into it.
    Capabilities(AppEdition appEdition, bool isSandboxed, bool canSample) noexcept;

    [[nodiscard]] static Capabilities detect(AppEdition edition,
                                             const HasEnvironmentKey& hasEnvironmentKey);
    // Over this process's environment.
    [[nodiscard]] static Capabilities detect(AppEdition edition);

    // Why per-app traffic is not shown; absent while it can be sampled.
    [[nodiscard]] std::optional<std::string> samplingBlockedReason() const;
    // Why the program can only warn; absent while it can step in.
    [[nodiscard]] std::optional<std::string> enforcementBlockedReason() const;

    bool operator==(const Capabilities&) const = default;
};

}  // namespace tollward
