#pragma once

#include <string>
#include <variant>

#include "TollwardCore/Online/UpdateCheckError.hpp"
#include "TollwardCore/Online/UpdateManifest.hpp"

namespace tollward {

// Fetches the update manifest; the checker depends on nothing else, so tests can stand in.
class UpdateManifestFetching {
public:
    using Result = std::variant<UpdateManifest, UpdateCheckError>;

    virtual ~UpdateManifestFetching() = default;

    // Blocks until the manifest or the failure is known; call it off the main thread.
    [[nodiscard]] virtual Result fetchManifest(const std::string& url) const = 0;
};

}  // namespace tollward
