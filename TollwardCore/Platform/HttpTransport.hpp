#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tollward {

// Sends one HTTPS request and waits for its answer. The network clients share one; tests
// hand them a fake or a transport that trusts only their own certificate authority.
class HttpTransport {
public:
    struct Request {
        // "GET" or "POST".
        std::string method;
        std::string url;
        // The only headers sent besides those the protocol itself needs (Host, Content-Length).
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        // Bounds the whole exchange, from connecting to the last byte of the answer.
        double timeoutSeconds = 60.0;
        // The largest body the caller accepts. A longer body ends the transfer as soon as it
        // passes this; the answer keeps at most one byte more.
        std::size_t maximumBodyBytes = 0;
    };

    struct Response {
        // The HTTP status, or 0 when the answer was not an HTTP answer.
        int status = 0;
        // The body bytes received, also those not kept: the whole body when it is within the
        // maximum, else more than the maximum, as far as the transfer went before it stopped.
        std::int64_t bodyBytes = 0;
        // The body's first bytes, up to the request's maximum plus one.
        std::string body;
    };

    virtual ~HttpTransport() = default;

    // Absent when no answer arrived: refused before sending, no connection, an untrusted
    // certificate, a time-out, or any other failure of the exchange.
    [[nodiscard]] virtual std::optional<Response> send(const Request& request) = 0;
};

}  // namespace tollward
