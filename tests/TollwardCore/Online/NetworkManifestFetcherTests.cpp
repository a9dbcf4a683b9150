/*
 * Runs NetworkManifestFetcher over CurlHttpTransport against a local HTTPS server. fetchManifest
 * sends one GET, carrying Host and User-Agent, to the given URL, turns a 200 body into an
 * UpdateManifest, and otherwise returns an UpdateCheckError. Each attempt adds one update/manifest
 * entry to the NetworkLog, holding the status or transport failure and the bytes received. Unlike
 * the explanation fetcher, every non-200 status is badStatus, with no busy case.
 */
#include "TollwardCore/Online/NetworkManifestFetcher.hpp"

#include <gtest/gtest.h>

#include "TollwardCore/Platform/CurlHttpTransport.hpp"
#include "TollwardCore/Platform/SystemClock.hpp"
#include "tests/support/TestHttpsServer.hpp"

namespace tollward {
namespace {

using testing::TestHttpsServer;
using Reply = TestHttpsServer::Reply;
using Outcome = NetworkLogEntry::Outcome;

// Holds only latestVersion and downloadURL, so the manifest's other two fields parse as nullopt.
const std::string manifestText =
    R"({"latestVersion":"2.0","downloadURL":"https://downloads.example.org/Tollward.zip"})";

// A manifest padded with an unknown key to exactly `size` bytes.
std::string manifestOfSize(std::size_t size) {
    const std::string head =
        R"({"latestVersion":"2.0","downloadURL":"https://downloads.example.org/T.zip","pad":")";
    // Head, padding and the closing quote and brace (2 bytes) add up to size, so the body stays
    // valid JSON; the unknown "pad" key must be ignored.
    return head + std::string(size - head.size() - 2, 'x') + "\"}";
}

class NetworkManifestFetcherTests : public ::testing::Test {
protected:
    // Fetches the path from a server that gives `reply`; the log must hold exactly one entry.
    UpdateManifestFetching::Result fetch(Reply reply, double maximumTimeout = 20.0) {
        // reply is captured by reference and the server dies at the end of fetch, so the handler
        // never outlives it.
        TestHttpsServer server([&reply](const auto&) { return reply; });
        CurlHttpTransport transport({server.authorityFile(), maximumTimeout});
        const NetworkManifestFetcher fetcher(transport, clock, "Tollward/1.0 (Linux 6.1.0)", log);
        // The path is arbitrary; the test checks it reaches the server unchanged as the request
        // target.
        auto result = fetcher.fetchManifest(server.url("/tollward/appcast/1.0.json"));
        requests = server.requests();
        return result;
    }

    NetworkLogEntry onlyEntry() const {
        const auto entries = log.snapshot();
        EXPECT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries.at(0).service, NetworkLogEntry::Service::update);
        EXPECT_EQ(entries.at(0).action, NetworkLogEntry::Action::manifest);
        EXPECT_GE(entries.at(0).durationSeconds, 0.0);
        return entries.at(0);
    }

    SystemClock clock;
    NetworkLog log;
    std::vector<TestHttpsServer::Request> requests;
};

TEST_F(NetworkManifestFetcherTests, ReadsTheManifestWithOneGet) {
    const auto result = fetch(Reply{200, manifestText, {}});
    ASSERT_TRUE(std::holds_alternative<UpdateManifest>(result));
    // The two fields missing from the body become nullopt.
    EXPECT_EQ(std::get<UpdateManifest>(result),
              (UpdateManifest{"2.0", "https://downloads.example.org/Tollward.zip", std::nullopt,
                              std::nullopt}));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/tollward/appcast/1.0.json");
    EXPECT_EQ(requests[0].body, "");
    // A GET sends no Content-Type or Content-Length. Host holds the port, so it is copied from the
    // request.
    const TestHttpsServer::Headers expected{
        requests[0].headers.at(0),  // Host
        {"User-Agent", "Tollward/1.0 (Linux 6.1.0)"},
    };
    EXPECT_EQ(requests[0].headers, expected);
    EXPECT_EQ(onlyEntry().outcome, Outcome::status(200));
    EXPECT_EQ(onlyEntry().responseBytes, static_cast<std::int64_t>(manifestText.size()));
}

TEST_F(NetworkManifestFetcherTests, AnyStatusButOkIsABadStatus) {
    // 429 and 503, which the explanation fetcher reads as unavailable, are plain badStatus here.
    for (const int status : {429, 503, 404, 500}) {
        log.clear();
        const auto result = fetch(Reply{status, manifestText, {}});
        ASSERT_TRUE(std::holds_alternative<UpdateCheckError>(result)) << status;
        EXPECT_EQ(std::get<UpdateCheckError>(result), UpdateCheckError::badStatus(status));
        EXPECT_EQ(onlyEntry().outcome, Outcome::status(status));
        EXPECT_EQ(onlyEntry().responseBytes, static_cast<std::int64_t>(manifestText.size()));
    }
}

TEST_F(NetworkManifestFetcherTests, AcceptsBodiesUpToTheLimitAndNoLarger) {
    const auto exact = fetch(Reply{200, manifestOfSize(65536), {}});
    ASSERT_TRUE(std::holds_alternative<UpdateManifest>(exact));
    EXPECT_EQ(onlyEntry().responseBytes, 65536);

    // Both sizes exceed the 65536-byte limit and give malformedPayload, while the log records the
    // full size sent each time.
    for (const std::size_t size : {std::size_t{65537}, std::size_t{70000}}) {
        log.clear();
        const auto over = fetch(Reply{200, manifestOfSize(size), {}});
        ASSERT_TRUE(std::holds_alternative<UpdateCheckError>(over));
        EXPECT_EQ(std::get<UpdateCheckError>(over), UpdateCheckError::malformedPayload());
        EXPECT_EQ(onlyEntry().responseBytes, static_cast<std::int64_t>(size));
    }
}

TEST_F(NetworkManifestFetcherTests, RejectsAnythingButAManifest) {
    // Empty text, non-JSON, a missing downloadURL, an array and a non-string downloadURL are all
    // malformedPayload, with status 200 logged.
    for (const char* body : {"", "not json", R"({"latestVersion":"2.0"})", "[1,2]",
                             R"({"latestVersion":"2.0","downloadURL":7})"}) {
        log.clear();
        const auto result = fetch(Reply{200, body, {}});
        ASSERT_TRUE(std::holds_alternative<UpdateCheckError>(result)) << body;
        EXPECT_EQ(std::get<UpdateCheckError>(result), UpdateCheckError::malformedPayload()) << body;
        EXPECT_EQ(onlyEntry().outcome, Outcome::status(200));
    }
}

TEST_F(NetworkManifestFetcherTests, FailuresWithoutAnAnswerAreTransportErrors) {
    // A stalled server, cut short by the transport's time-out.
    const auto stalled = fetch(Reply{200, "", {}, true}, 2.0);
    EXPECT_EQ(std::get<UpdateCheckError>(stalled), UpdateCheckError::transport());
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_TRUE(onlyEntry().outcome.isTransportFailure());
    EXPECT_EQ(onlyEntry().responseBytes, 0);

    // An untrusted certificate and a plain-http address.
    log.clear();
    {
        // The block scope destroys this server before the log is inspected below.
        TestHttpsServer stranger(
            [](const auto&) {
                return Reply{200, manifestText, {}};
            },
            TestHttpsServer::Certificate::otherAuthority);
        CurlHttpTransport transport({stranger.authorityFile(), 20.0});
        const NetworkManifestFetcher fetcher(transport, clock, "Tollward/1.0 (Linux 6.1.0)", log);
        // The certificate is signed by an authority missing from the transport's file, so
        // verification fails.
        EXPECT_EQ(std::get<UpdateCheckError>(fetcher.fetchManifest(stranger.url("/m.json"))),
                  UpdateCheckError::transport());
        const std::string plain = "http://127.0.0.1:" + std::to_string(stranger.port()) + "/m.json";
        EXPECT_EQ(std::get<UpdateCheckError>(fetcher.fetchManifest(plain)),
                  UpdateCheckError::transport());
        // Neither attempt delivered a request to the server.
        EXPECT_TRUE(stranger.requests().empty());
    }
    const auto entries = log.snapshot();
    // One entry per failed attempt, each a transport failure with zero bytes.
    ASSERT_EQ(entries.size(), 2u);
    for (const auto& entry : entries) {
        EXPECT_TRUE(entry.outcome.isTransportFailure());
        EXPECT_EQ(entry.responseBytes, 0);
    }
}

}  // namespace
}  // namespace tollward
