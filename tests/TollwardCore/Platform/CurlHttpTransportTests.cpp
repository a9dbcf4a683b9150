/*
 * Runs the curl-based HTTPS transport against a local test server whose authority it is told to
 * trust, and checks what reaches the server and what comes back. The tests cover the exact headers
 * sent, the response body limit, and local refusal of plain or malformed requests. They also cover
 * certificate verification, redirect rules for https and for requests with a body, and the overall
 * timeout. A silent TCP listener shows whether the transport tried to reach a host it should have
 * left alone.
 */
#include "TollwardCore/Platform/CurlHttpTransport.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/TestHttpsServer.hpp"
#include "tests/support/WaitFor.hpp"

namespace tollward {
namespace {

using testing::TestHttpsServer;
using testing::waitFor;
using Reply = TestHttpsServer::Reply;

// Trusts the test server's authority file. The maximum timeout caps the request's own 15 seconds;
// tests lower it so failing cases end quickly.
CurlHttpTransport transportTrusting(const TestHttpsServer& server, double maximumTimeout = 20.0) {
    return CurlHttpTransport({server.authorityFile(), maximumTimeout});
}

// A POST with two headers, a 16-byte JSON body and a 100-byte response limit, which each test
// adjusts as needed.
HttpTransport::Request post(std::string url) {
    HttpTransport::Request request;
    request.method = "POST";
    request.url = std::move(url);
    request.headers = {{"User-Agent", "Tollward/1.0 (Linux 6.1.0)"},
                       {"Content-Type", "application/json"}};
    // The escaped slash must reach the server byte for byte.
    request.body = R"({"label":"a\/b"})";
    request.timeoutSeconds = 15.0;
    request.maximumBodyBytes = 100;
    return request;
}

// Only Host and Content-Length are added to the given headers. Because the header list is compared
// whole, any other header curl adds by default, such as Accept, would fail the test.
TEST(CurlHttpTransportTests, SendsOnlyTheGivenHeadersAndBody) {
    TestHttpsServer server([](const auto&) { return Reply{201, "created", {}}; });
    auto transport = transportTrusting(server);
    const auto response = transport.send(post(server.url("/v1/explain")));
    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(response->status, 201);
    EXPECT_EQ(response->body, "created");
    // bodyBytes counts what was received: 7 for "created".
    EXPECT_EQ(response->bodyBytes, 7);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/v1/explain");
    EXPECT_EQ(requests[0].body, R"({"label":"a\/b"})");
    const TestHttpsServer::Headers expected{
        {"Host", "127.0.0.1:" + std::to_string(server.port())},
        {"User-Agent", "Tollward/1.0 (Linux 6.1.0)"},
        {"Content-Type", "application/json"},
        {"Content-Length", "16"},
    };
    EXPECT_EQ(requests[0].headers, expected);
}

TEST(CurlHttpTransportTests, StopsABodyAsSoonAsItPassesTheLimit) {
    TestHttpsServer server([](const TestHttpsServer::Request& request) {
        // The server replies with as many x bytes as the path names, so each request chooses its
        // body length.
        return Reply{200, std::string(std::stoul(request.target.substr(1)), 'x'), {}};
    });
    auto transport = transportTrusting(server);
    // Within the limit the body comes whole; one byte over, it is counted and kept up to that
    // byte; a longer one is cut off after the part that passed the limit.
    for (const std::size_t length : {100u, 101u, 70000u}) {
        const auto response = transport.send(post(server.url("/" + std::to_string(length))));
        ASSERT_TRUE(response.has_value()) << length;
        EXPECT_EQ(response->status, 200);
        // The kept body never exceeds the limit plus one byte, and that extra byte is how a caller
        // can tell the limit was passed.
        EXPECT_EQ(response->body, std::string(std::min<std::size_t>(length, 101), 'x'));
        if (length <= 101) {
            EXPECT_EQ(response->bodyBytes, static_cast<std::int64_t>(length));
        } else {
            // For a long body, the transfer stops somewhere past the limit but before the end, so
            // the count is bounded only loosely.
            EXPECT_GT(response->bodyBytes, 100);
            EXPECT_LT(response->bodyBytes, static_cast<std::int64_t>(length));
        }
    }
}

// An endless reply must still end. The transport keeps 65537 bytes, reports more than the limit,
// and hangs up, so the server sends less than 512 KiB.
TEST(CurlHttpTransportTests, StopsAnEndlessBodyWithinAFewHundredKiB) {
    TestHttpsServer server([](const auto&) {
        Reply reply;
        reply.endless = true;
        return reply;
    });
    auto transport = transportTrusting(server, 10.0);
    auto request = post(server.url("/v1/explain"));
    request.maximumBodyBytes = 65536;
    const auto response = transport.send(request);
    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(response->status, 200);
    EXPECT_GT(response->bodyBytes, 65536);
    EXPECT_EQ(response->body.size(), 65537u);
    // The server stops writing once the client has hung up.
    ASSERT_TRUE(waitFor([&server] { return server.bodyBytesSent() > 0; }));
    EXPECT_LT(server.bodyBytesSent(), 512 * 1024);
}

// Each of these must fail locally with no request logged by the server. They are plain http, an
// https URL with no host, header values containing CR or LF that could split the request, and a
// header name containing a colon.
TEST(CurlHttpTransportTests, RefusesUnsafeRequestsWithoutSendingThem) {
    TestHttpsServer server([](const auto&) { return Reply{}; });
    auto transport = transportTrusting(server);

    auto plain = post("http://127.0.0.1:" + std::to_string(server.port()) + "/v1/explain");
    EXPECT_FALSE(transport.send(plain).has_value());
    EXPECT_FALSE(transport.send(post("https:///v1/explain")).has_value());
    for (const char* value : {"Tollward/1.0\r\nX-Injected: 1", "Tollward/1.0\n", "a\rb"}) {
        auto request = post(server.url("/v1/explain"));
        request.headers[0].second = value;
        EXPECT_FALSE(transport.send(request).has_value()) << value;
    }
    auto badName = post(server.url("/v1/explain"));
    badName.headers.emplace_back("X-Bad:Name", "1");
    EXPECT_FALSE(transport.send(badName).has_value());
    EXPECT_TRUE(server.requests().empty());
}

// A certificate from an unknown authority, or one for another host, must fail before any request
// is read.
TEST(CurlHttpTransportTests, RefusesPeersItCannotVerify) {
    for (const auto certificate :
         {TestHttpsServer::Certificate::otherAuthority, TestHttpsServer::Certificate::otherHost}) {
        TestHttpsServer server([](const auto&) { return Reply{}; }, certificate);
        auto transport = transportTrusting(server);
        EXPECT_FALSE(transport.send(post(server.url("/v1/explain"))).has_value());
        EXPECT_TRUE(server.requests().empty());
    }
    // The system's authorities do not include the test's own.
    TestHttpsServer server([](const auto&) { return Reply{}; });
    // A default-constructed transport relies on the system's authorities only, so it must refuse
    // the test server.
    CurlHttpTransport systemTrust;
    EXPECT_FALSE(systemTrust.send(post(server.url("/v1/explain"))).has_value());
    EXPECT_TRUE(server.requests().empty());
}

// A plain TCP port on a loopback address that never answers; it tells whether anyone connected.
class SilentListener {
public:
    // The zeroed address has port 0, so bind lets the kernel choose a free port, which getsockname
    // reads back.
    explicit SilentListener(const char* host = "127.0.0.1")
        : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        EXPECT_EQ(inet_pton(AF_INET, host, &address.sin_addr), 1);
        socklen_t length = sizeof address;
        EXPECT_EQ(bind(socket_, reinterpret_cast<sockaddr*>(&address), length), 0);
        // Nothing ever accepts, so a client's connection waits in the backlog; a backlog of 4 is
        // ample for the one attempt each test makes.
        EXPECT_EQ(listen(socket_, 4), 0);
        EXPECT_EQ(getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length), 0);
        port_ = ntohs(address.sin_port);
    }
    ~SilentListener() { close(socket_); }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    [[nodiscard]] int port() const { return port_; }
    // A pending connection makes the listening socket readable. The zero timeout returns at once,
    // so this reports only connections already made.
    [[nodiscard]] bool wasReached() const {
        pollfd waiting{socket_, POLLIN, 0};
        return poll(&waiting, 1, 0) == 1;
    }

private:
    int socket_;
    int port_ = 0;
};

// A relative redirect on the same server is followed. A redirect to plain http fails the request
// without even connecting to the listener.
TEST(CurlHttpTransportTests, FollowsRedirectsOnlyToHttps) {
    const SilentListener plain;
    const std::string downgrade = "http://127.0.0.1:" + std::to_string(plain.port()) + "/final";
    TestHttpsServer server([&downgrade](const TestHttpsServer::Request& request) {
        if (request.target == "/moved") {
            return Reply{302, "", {{"Location", "/final"}}};
        }
        if (request.target == "/downgrade") {
            return Reply{302, "", {{"Location", downgrade}}};
        }
        return Reply{200, "arrived", {}};
    });
    auto transport = transportTrusting(server, 5.0);
    const auto moved = transport.send(post(server.url("/moved")));
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(moved->status, 200);
    EXPECT_EQ(moved->body, "arrived");

    EXPECT_FALSE(transport.send(post(server.url("/downgrade"))).has_value());
    EXPECT_FALSE(plain.wasReached());
}

// 307 keeps the method and body, so the POST reaches the new path on the same host with its body
// intact.
TEST(CurlHttpTransportTests, FollowsARedirectedPostOnlyWithinItsHost) {
    // 127.0.0.2 is another host on the loopback network.
    const SilentListener elsewhere("127.0.0.2");
    const std::string away =
        "https://127.0.0.2:" + std::to_string(elsewhere.port()) + "/v1/explain";
    TestHttpsServer server([&away](const TestHttpsServer::Request& request) {
        if (request.target == "/here") {
            return Reply{307, "", {{"Location", "/v1/explain"}}};
        }
        if (request.target == "/away") {
            return Reply{307, "moved", {{"Location", away}}};
        }
        return Reply{200, request.method + " " + request.body, {}};
    });
    auto transport = transportTrusting(server, 5.0);

    const auto here = transport.send(post(server.url("/here")));
    ASSERT_TRUE(here.has_value());
    EXPECT_EQ(here->status, 200);
    EXPECT_EQ(here->body, R"(POST {"label":"a\/b"})");

    // The redirect itself is the answer; the body never leaves for the other host.
    const auto away307 = transport.send(post(server.url("/away")));
    ASSERT_TRUE(away307.has_value());
    EXPECT_EQ(away307->status, 307);
    EXPECT_EQ(away307->body, "moved");
    EXPECT_FALSE(elsewhere.wasReached());

    // Requests without a body still follow redirects to other hosts.
    auto get = post(server.url("/away"));
    get.method = "GET";
    get.body.clear();
    // The listener never answers, so the followed request can only time out; one second keeps that
    // short. The connection attempt itself is what the check below looks for.
    get.timeoutSeconds = 1.0;
    EXPECT_FALSE(transport.send(get).has_value());
    EXPECT_TRUE(elsewhere.wasReached());
}

// The fourth Reply field makes the server stall after reading the request. The transport's
// 2-second maximum overrides the request's own 15 seconds, and the send fails.
TEST(CurlHttpTransportTests, GivesUpOnAStalledServerAtTheTimeOut) {
    TestHttpsServer server([](const auto&) { return Reply{200, "", {}, true}; });
    auto transport = transportTrusting(server, 2.0);
    EXPECT_FALSE(transport.send(post(server.url("/v1/explain"))).has_value());
    // The request arrived in full before the stall, so the failure comes from the timeout, not
    // from a refusal.
    EXPECT_EQ(server.requests().size(), 1u);
}

}  // namespace
}  // namespace tollward
