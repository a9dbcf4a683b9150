#pragma once

#include <cstddef>
#include <string>

#include "TollwardCore/Foundation/Clock.hpp"
#include "TollwardCore/Online/NetworkLog.hpp"
#include "TollwardCore/Online/UpdateManifestFetching.hpp"
#include "TollwardCore/Platform/HttpTransport.hpp"

namespace tollward {

// Fetches the update manifest with one HTTPS GET, records the exchange in the network-call log
// before judging it, and never retries. Holds no mutable state of its own.
class NetworkManifestFetcher final : public UpdateManifestFetching {
public:
    static constexpr double timeoutSeconds = 10.0;
    static constexpr std::size_t maximumPayloadBytes = 65536;

    // The transport, clock and log are shared and must outlive the fetcher.
    NetworkManifestFetcher(HttpTransport& transport, const Clock& clock, std::string userAgent,
                           NetworkLog& log);

    [[nodiscard]] Result fetchManifest(const std::string& url) const override;

private:
    HttpTransport& transport_;
    const Clock& clock_;
    std::string userAgent_;
    NetworkLog& log_;
};

}  // namespace tollward
