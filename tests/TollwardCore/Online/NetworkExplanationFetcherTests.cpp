/*
 * Runs NetworkExplanationFetcher against a local HTTPS server through CurlHttpTransport.
 * fetchExplanation POSTs the label as JSON and returns either an AppExplanation marked generated
 * and cloud, or an ExplainError. Each attempt, answered or not, adds one explain entry to the
 * shared NetworkLog, holding the status or a transport failure, the bytes received and the
 * duration. The fixture builds a fresh server, transport and fetcher for every lookup and keeps a
 * copy of the requests the server saw.
 */
#include "TollwardCore/Online/NetworkExplanationFetcher.hpp"

#include <gtest/gtest.h>

#include "TollwardCore/Online/ServiceHosts.hpp"
#include "TollwardCore/Platform/CurlHttpTransport.hpp"
#include "TollwardCore/Platform/SystemClock.hpp"
#include "tests/support/TestHttpsServer.hpp"

namespace tollward {
namespace {

using testing::TestHttpsServer;
using Reply = TestHttpsServer::Reply;
using Outcome = NetworkLogEntry::Outcome;

// Sent as the User-Agent header, which the request test compares byte for byte.
const std::string userAgent = "Tollward/1.0 (Linux 6.1.0)";

// An answer padded with whitespace to exactly `size` bytes.
std::string answerOfSize(std::size_t size) {
    // The smallest accepted answer; size must be at least its length, or the subtraction below
    // wraps around.
    const std::string answer = R"({"recognized":true,"whatItIs":"A sync daemon"})";
    return answer + std::string(size - answer.size(), ' ');
}

class NetworkExplanationFetcherTests : public ::testing::Test {
protected:
    ExplanationFetching::Result lookUp(Reply reply, const std::string& label = "syncd",
                                       double maximumTimeout = 20.0) {
        // The handler captures reply by reference, which holds only because the server is
        // destroyed when lookUp returns.
        TestHttpsServer server([&reply](const auto&) { return reply; });
        // The transport trusts only the test server's authority file; maximumTimeout is lowered by
        // the stall and endless cases so they end quickly.
        CurlHttpTransport transport({server.authorityFile(), maximumTimeout});
        const NetworkExplanationFetcher fetcher(transport, clock, userAgent,
                                                server.url("/v1/explain"), log);
        auto result = fetcher.fetchExplanation(label);
        // Copied out before the server is destroyed, so tests can inspect the requests afterwards.
        requests = server.requests();
        return result;
    }

    // Clears the log so onlyEntry sees just this lookup. An unexpected success fails the test, and
    // transport() is returned only so the caller still gets a value.
    ExplainError lookUpError(Reply reply, double maximumTimeout = 20.0) {
        log.clear();
        const auto result = lookUp(std::move(reply), "syncd", maximumTimeout);
        EXPECT_TRUE(std::holds_alternative<ExplainError>(result));
        return std::holds_alternative<ExplainError>(result) ? std::get<ExplainError>(result)
                                                            : ExplainError::transport();
    }

    // Expects exactly one entry, tagged with the explain service and action, and returns it for
    // further checks.
    NetworkLogEntry onlyEntry() const {
        const auto entries = log.snapshot();
        EXPECT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries.at(0).service, NetworkLogEntry::Service::explain);
        EXPECT_EQ(entries.at(0).action, NetworkLogEntry::Action::explain);
        return entries.at(0);
    }

    SystemClock clock;
    NetworkLog log;
    std::vector<TestHttpsServer::Request> requests;
};

TEST_F(NetworkExplanationFetcherTests, PostsTheNameAndReturnsTheAnswerAsGenerated) {
    const std::string body =
        R"({"recognized":true,"whatItIs":"Sync agent","whyTraffic":"Uploads files",)"
        R"("category":"cloud-sync","vendor":"Example","limitAdvice":"safe",)"
        R"("confidence":"reviewed","source":"pack","extra":1})";
    // The reply also claims confidence, source and an unknown "extra" key; the fetcher must ignore
    // all three.
    const auto result = lookUp(Reply{200, body, {}}, "sync/agent");
    ASSERT_TRUE(std::holds_alternative<AppExplanation>(result));
    const auto& explanation = std::get<AppExplanation>(result);
    EXPECT_EQ(explanation.whatItIs, "Sync agent");
    EXPECT_EQ(explanation.whyTraffic, "Uploads files");
    EXPECT_EQ(explanation.category, AppExplanation::Category::cloudSync);
    EXPECT_EQ(explanation.vendor, "Example");
    EXPECT_EQ(explanation.limitAdvice, AppExplanation::LimitAdvice::safe);
    // limitNote is absent from the reply, so it stays nullopt.
    EXPECT_EQ(explanation.limitNote, std::nullopt);
    // The reply claimed reviewed and pack, but the fetcher always sets generated and cloud.
    EXPECT_EQ(explanation.confidence, AppExplanation::Confidence::generated);
    EXPECT_EQ(explanation.source, AppExplanation::Source::cloud);

    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/v1/explain");
    // The JSON writer escapes "/" as "\/", which makes the body 23 bytes, as the Content-Length
    // below states.
    EXPECT_EQ(requests[0].body, R"({"label":"sync\/agent"})");
    // Host holds the server's port, so it is taken from the request itself; the other headers must
    // match in this order, with no extras.
    const TestHttpsServer::Headers expected{
        requests[0].headers.at(0),  // Host
        {"User-Agent", userAgent},
        {"Content-Type", "application/json"},
        {"Content-Length", "23"},
    };
    EXPECT_EQ(requests[0].headers, expected);
    EXPECT_EQ(onlyEntry().outcome, Outcome::status(200));
    EXPECT_EQ(onlyEntry().responseBytes, static_cast<std::int64_t>(body.size()));
    EXPECT_GE(onlyEntry().durationSeconds, 0.0);
}

TEST_F(NetworkExplanationFetcherTests, AOneLetterAnswerTakesTheDefaults) {
    const auto result = lookUp(Reply{200, R"({"recognized":true,"whatItIs":"x"})", {}});
    ASSERT_TRUE(std::holds_alternative<AppExplanation>(result));
    AppExplanation expected;
    expected.whatItIs = "x";
    expected.confidence = AppExplanation::Confidence::generated;
    expected.source = AppExplanation::Source::cloud;
    EXPECT_EQ(std::get<AppExplanation>(result), expected);
}

TEST_F(NetworkExplanationFetcherTests, StatusesOtherThanOkAreBusyOrBad) {
    const struct {
        int status;
        ExplainError error;
    } cases[] = {
        {429, ExplainError::unavailable()},  {503, ExplainError::unavailable()},
        {404, ExplainError::badStatus(404)}, {500, ExplainError::badStatus(500)},
        {201, ExplainError::badStatus(201)},
    };
    const std::string body = R"({"recognized":true,"whatItIs":"x"})";
    for (const auto& c : cases) {
        EXPECT_EQ(lookUpError(Reply{c.status, body, {}}), c.error) << c.status;
        EXPECT_EQ(onlyEntry().outcome, Outcome::status(c.status));
        // Body bytes are logged even when the status is rejected.
        EXPECT_EQ(onlyEntry().responseBytes, static_cast<std::int64_t>(body.size()));
    }
}

TEST_F(NetworkExplanationFetcherTests, AcceptsBodiesUpToTheLimitAndNoLarger) {
    // 65536 bytes is the largest accepted body. At 65537 the result is malformedPayload, yet the
    // log still counts every byte received.
    const auto exact = lookUp(Reply{200, answerOfSize(65536), {}});
    EXPECT_TRUE(std::holds_alternative<AppExplanation>(exact));
    EXPECT_EQ(onlyEntry().responseBytes, 65536);

    EXPECT_EQ(lookUpError(Reply{200, answerOfSize(65537), {}}), ExplainError::malformedPayload());
    EXPECT_EQ(onlyEntry().responseBytes, 65537);

    // An answer without end is cut off once it passes the limit, not run into the time-out.
    Reply endless;
    endless.endless = true;
    EXPECT_EQ(lookUpError(endless, 10.0), ExplainError::malformedPayload());
    EXPECT_EQ(onlyEntry().outcome, Outcome::status(200));
    // More than 65536 bytes logged shows the count includes what arrived before the transfer was
    // stopped.
    EXPECT_GT(onlyEntry().responseBytes, 65536);
}

TEST_F(NetworkExplanationFetcherTests, JudgesTheAnswersContent) {
    const struct {
        const char* body;
        ExplainError error;
    } cases[] = {
        {"", ExplainError::malformedPayload()},
        {"{\"recognized\":true,", ExplainError::malformedPayload()},
        {R"([{"recognized":true,"whatItIs":"x"}])", ExplainError::malformedPayload()},
        {R"("x")", ExplainError::malformedPayload()},
        {R"({"recognized":"yes","whatItIs":"x"})", ExplainError::malformedPayload()},
        {R"({"recognized":true,"whatItIs":7})", ExplainError::malformedPayload()},
        {R"({"recognized":true,"whatItIs":""})", ExplainError::malformedPayload()},
        // An empty text is judged before recognition.
        {R"({"recognized":false})", ExplainError::malformedPayload()},
        {R"({"recognized":false,"whatItIs":"x"})", ExplainError::unrecognized()},
        {R"({"recognized":null,"whatItIs":"x"})", ExplainError::unrecognized()},
        {R"({"whatItIs":"x"})", ExplainError::unrecognized()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lookUpError(Reply{200, c.body, {}}), c.error) << c.body;
        EXPECT_EQ(onlyEntry().outcome, Outcome::status(200)) << c.body;
    }
    // Text of spaces is not trimmed away.
    EXPECT_TRUE(std::holds_alternative<AppExplanation>(
        lookUp(Reply{200, R"({"recognized":true,"whatItIs":"  "})", {}})));
}

TEST_F(NetworkExplanationFetcherTests, FailuresWithoutAnAnswerAreTransportErrors) {
    // The fourth Reply field makes the server stall. With a 2-second time-out the request arrives,
    // but no answer does, so zero bytes are logged.
    EXPECT_EQ(lookUpError(Reply{200, "", {}, true}, 2.0), ExplainError::transport());
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_TRUE(onlyEntry().outcome.isTransportFailure());
    EXPECT_EQ(onlyEntry().responseBytes, 0);

    log.clear();
    // This server's certificate comes from an authority the transport's file does not hold, so TLS
    // verification fails before any request is read.
    TestHttpsServer stranger(
        [](const auto&) {
            return Reply{200, "{}", {}};
        },
        TestHttpsServer::Certificate::otherAuthority);
    CurlHttpTransport transport({stranger.authorityFile(), 20.0});
    // A plain-http address to the same port also ends as a transport error.
    const std::string plain = "http://127.0.0.1:" + std::to_string(stranger.port()) + "/v1/explain";
    for (const auto& endpoint : {stranger.url("/v1/explain"), plain}) {
        const NetworkExplanationFetcher fetcher(transport, clock, userAgent, endpoint, log);
        EXPECT_EQ(std::get<ExplainError>(fetcher.fetchExplanation("syncd")),
                  ExplainError::transport());
    }
    EXPECT_TRUE(stranger.requests().empty());
    for (const auto& entry : log.snapshot()) {
        EXPECT_TRUE(entry.outcome.isTransportFailure());
    }
    // One entry per attempt: two in all, both transport failures.
    EXPECT_EQ(log.snapshot().size(), 2u);
}

TEST(NetworkExplanationFetcherEndpointTests, TheEndpointIsOnTheConfiguredLookupHost) {
    // The endpoint is built from ServiceHosts::lookup(); requestBody escapes both the slash and
    // the quotes in the label.
    EXPECT_EQ(NetworkExplanationFetcher::endpoint(),
              "https://" + std::string(ServiceHosts::lookup()) + "/v1/explain");
    EXPECT_EQ(NetworkExplanationFetcher::requestBody("a/b \"c\""), R"({"label":"a\/b \"c\""})");
}

}  // namespace
}  // namespace tollward
