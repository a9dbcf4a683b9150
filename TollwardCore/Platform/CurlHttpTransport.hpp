#pragma once

#include <filesystem>
#include <optional>

#include "TollwardCore/Platform/HttpTransport.hpp"

namespace tollward {

// The HTTPS transport on libcurl: https only, also when redirected; a POST follows redirects
// only within the host it was addressed to, so its body goes nowhere else (a redirect to another
// host is the answer); the peer's certificate and host name verified; no cookies and no cache;
// the request's time-out bounds the whole exchange; a body that passes the request's maximum
// ends the transfer. Each request uses its own connections, so one transport serves any number
// of threads.
class CurlHttpTransport final : public HttpTransport {
public:
    struct Options {
        // Trust only the authorities in this PEM file instead of the system's.
        std::optional<std::filesystem::path> certificateAuthorities;
        // Caps every request's time-out.
        std::optional<double> maximumTimeoutSeconds;
    };

    CurlHttpTransport();
    explicit CurlHttpTransport(Options options);

    // Refused without sending: an address that is not https with a host, and a header whose
    // name or value could break the request's framing (CR, LF or NUL; a colon in a name).
    [[nodiscard]] std::optional<Response> send(const Request& request) override;

private:
    Options options_;
};

}  // namespace tollward
