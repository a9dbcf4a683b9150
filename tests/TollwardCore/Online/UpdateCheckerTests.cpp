/*
 * Exercises the update checker from the address it fetches to the result it returns. The static
 * helpers are checked directly: the manifest address comes from the parsed running version, and
 * the user agent from that version and the kernel release. The fixture wires a scripted transport
 * into a network manifest fetcher, wraps that in a checker inside a check context, and calls check
 * with a fixed now. Each test can then inspect both the result and the exact requests and log
 * entries the check produced.
 */
#include "TollwardCore/Online/UpdateChecker.hpp"

#include <gtest/gtest.h>

#include "TollwardCore/Online/AppVersion.hpp"
#include "TollwardCore/Online/NetworkManifestFetcher.hpp"
#include "TollwardCore/Online/ServiceHosts.hpp"
#include "TollwardCore/Online/UpdateCheckContext.hpp"
#include "TollwardCore/Platform/OperatingSystem.hpp"
#include "tests/support/ManualClock.hpp"

namespace tollward {
namespace {

// Answers every request the same way and keeps what it was asked.
class ScriptedTransport final : public HttpTransport {
public:
    // Each send returns this same answer, and nullopt makes every request fail as if nothing
    // arrived.
    explicit ScriptedTransport(std::optional<Response> answer) : answer_(std::move(answer)) {}

    std::optional<Response> send(const Request& request) override {
        // Requests are kept in order so tests can assert both their count and their exact method,
        // address, headers and limits.
        requests.push_back(request);
        return answer_;
    }

    std::vector<Request> requests;

private:
    std::optional<Response> answer_;
};

// Builds a response whose reported byte count equals its body length, the case where nothing was
// cut off.
HttpTransport::Response answer(int status, std::string body) {
    const auto size = static_cast<std::int64_t>(body.size());
    return {status, size, std::move(body)};
}

// Expected addresses use the same host the checker uses, so the tests hold whatever that host is.
const std::string website = "https://" + std::string(ServiceHosts::website());

TEST(UpdateCheckerTests, FeedAddressFollowsTheParsedVersion) {
    // The version is parsed before use, so spaces and leading zeros vanish (" 1.02 " becomes 1.2),
    // while an explicit trailing .0 stays. A pre-release suffix or an empty string does not parse
    // and falls back to the shared feed.
    EXPECT_EQ(UpdateChecker::manifestURL(" 1.02 "), website + "/tollward/appcast/1.2.json");
    EXPECT_EQ(UpdateChecker::manifestURL("1.2.3"), website + "/tollward/appcast/1.2.3.json");
    EXPECT_EQ(UpdateChecker::manifestURL("1.2.0"), website + "/tollward/appcast/1.2.0.json");
    EXPECT_EQ(UpdateChecker::fallbackManifestURL(), website + "/tollward/appcast.json");
    EXPECT_EQ(UpdateChecker::manifestURL("1.2-beta"), UpdateChecker::fallbackManifestURL());
    EXPECT_EQ(UpdateChecker::manifestURL(""), UpdateChecker::fallbackManifestURL());
}

TEST(UpdateCheckerTests, UserAgentNamesTheVersionAndTheSystem) {
    // Unlike the address, the user agent carries the version exactly as given, spaces included,
    // with the system version in parentheses.
    EXPECT_EQ(UpdateChecker::userAgent("1.4.0", "6.1.0"), "Tollward/1.4.0 (Linux 6.1.0)");
    EXPECT_EQ(UpdateChecker::userAgent(" 1.4 ", "5.15.0"), "Tollward/ 1.4  (Linux 5.15.0)");

    const struct {
        const char* release;
        const char* version;
    } releases[] = {
        {"6.1.0-18-amd64", "6.1.0"},
        {"5.15.153.1-microsoft-standard-WSL2", "5.15.153"},
        {"6.8", "6.8.0"},
        {"6.10.0-rc1", "6.10.0"},
        {"06.01.002", "6.1.2"},
        {"", "0.0.0"},
    };
    for (const auto& c : releases) {
        EXPECT_EQ(OperatingSystem::versionFromRelease(c.release), c.version) << c.release;
    }
    // The running kernel's version must parse with exactly three components, so it can serve as
    // the system version in checks.
    const auto running = AppVersion::parse(OperatingSystem::version());
    ASSERT_TRUE(running.has_value()) << OperatingSystem::version();
    EXPECT_EQ(running->components().size(), 3u);
}

class UpdateCheckerCheckTests : public ::testing::Test {
protected:
    // Each call replaces the transport, so requests reflects the latest check only. The log
    // persists across calls and is cleared by the tests.
    UpdateCheckResult check(std::optional<HttpTransport::Response> response,
                            UpdateCheckConsent consent = UpdateCheckConsent::granted,
                            std::optional<Date> lastCheckedAt = std::nullopt,
                            const std::string& currentVersion = "1.0") {
        transport = std::make_unique<ScriptedTransport>(std::move(response));
        const auto agent = UpdateChecker::userAgent(currentVersion, "6.1.0");
        // The context holds a checker aimed at the manifest address for currentVersion. Its
        // fetcher sends through the fixture's transport and reports to the fixture's log.
        const UpdateCheckContext context{
            UpdateChecker(std::make_shared<NetworkManifestFetcher>(*transport, clock, agent, log),
                          UpdateChecker::manifestURL(currentVersion)),
            currentVersion, "6.1.0"};
        return context.checker.check(consent, lastCheckedAt, context.currentVersion,
                                     context.systemVersion, now);
    }

    // now is passed to every check and comes back as the result's check time. The manual clock
    // given to the fetcher starts at the same instant.
    const Date now{800000000.0};
    testing::ManualClock clock{Date(800000000.0)};
    NetworkLog log;
    std::unique_ptr<ScriptedTransport> transport;
};

const std::string newer =
    R"({"latestVersion":"2.0","downloadURL":"https://downloads.example.org/T.zip"})";

// A skipped check must leave no request and no log entry. The cases follow the policy's due rule,
// including a last check an hour in the future, which counts as due.
TEST_F(UpdateCheckerCheckTests, MakesNoRequestUnlessACheckIsDue) {
    struct Case {
        UpdateCheckConsent consent;
        std::optional<double> lastCheckedSecondsAgo;
        bool requested;
    };
    const Case cases[] = {
        {UpdateCheckConsent::denied, std::nullopt, false},
        {UpdateCheckConsent::unasked, std::nullopt, false},
        {UpdateCheckConsent::granted, 10 * 3600.0, false},
        {UpdateCheckConsent::granted, 25 * 3600.0, true},
        {UpdateCheckConsent::granted, -3600.0, true},
        {UpdateCheckConsent::granted, std::nullopt, true},
    };
    for (const auto& c : cases) {
        log.clear();
        std::optional<Date> last;
        if (c.lastCheckedSecondsAgo) {
            last = now.adding(-*c.lastCheckedSecondsAgo);
        }
        // Every case offers a newer version, so each due check must report that update with now as
        // its time.
        const auto result = check(answer(200, newer), c.consent, last);
        if (c.requested) {
            EXPECT_EQ(result, (UpdateCheckResult{UpdateCheckOutcome::updateAvailable(
                                                     "2.0", "https://downloads.example.org/T.zip"),
                                                 now}));
            EXPECT_EQ(transport->requests.size(), 1u);
            EXPECT_EQ(log.snapshot().size(), 1u);
        } else {
            EXPECT_EQ(result, UpdateCheckResult::skipped());
            EXPECT_TRUE(transport->requests.empty());
            EXPECT_TRUE(log.snapshot().empty());
        }
    }
}

// Spaces in the version reach the user agent but not the address, which uses the parsed version.
TEST_F(UpdateCheckerCheckTests, SendsOneGetForTheRunningVersion) {
    (void)check(answer(200, newer), UpdateCheckConsent::granted, std::nullopt, " 1.02 ");
    ASSERT_EQ(transport->requests.size(), 1u);
    const auto& request = transport->requests[0];
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.url, website + "/tollward/appcast/1.2.json");
    EXPECT_EQ(request.headers,
              (decltype(request.headers){{"User-Agent", "Tollward/ 1.02  (Linux 6.1.0)"}}));
    EXPECT_EQ(request.body, "");
    // The fetch is bounded to ten seconds and 65536 body bytes.
    EXPECT_EQ(request.timeoutSeconds, 10.0);
    EXPECT_EQ(request.maximumBodyBytes, 65536u);
}

// Server errors, rate limiting, no response, a non-JSON body, a manifest missing a key and an
// oversized body all report up to date, stamped with now. By contrast, a manifest that reads but
// offers a plain http address is reported as unreadable.
TEST_F(UpdateCheckerCheckTests, EveryFailureCountsAsACheckThatFoundNothing) {
    const UpdateCheckResult nothing{UpdateCheckOutcome::upToDate(), now};
    EXPECT_EQ(check(answer(500, newer)), nothing);
    EXPECT_EQ(log.snapshot().at(0).outcome, NetworkLogEntry::Outcome::status(500));
    EXPECT_EQ(check(answer(429, newer)), nothing);
    EXPECT_EQ(check(std::nullopt), nothing);
    EXPECT_EQ(check(answer(200, "<html>")), nothing);
    EXPECT_EQ(check(answer(200, R"({"latestVersion":"2.0"})")), nothing);

    log.clear();
    // The body passes the 65536-byte limit by one and the response claims 70000 bytes. The log
    // records the claimed count, not the kept length.
    EXPECT_EQ(check(HttpTransport::Response{200, 70000, std::string(65537, ' ')}), nothing);
    EXPECT_EQ(log.snapshot().at(0).responseBytes, 70000);

    EXPECT_EQ(check(answer(200, R"({"latestVersion":"2.0","downloadURL":"http://x.org/T.zip"})")),
              (UpdateCheckResult{UpdateCheckOutcome::manifestUnreadable(), now}));
}

// The unparsable version dev fetches the shared feed. Since nothing is judged newer than an
// unparsable running version, the newer manifest still yields up to date.
TEST_F(UpdateCheckerCheckTests, AnUnparsableVersionFetchesTheFallbackAndStaysUpToDate) {
    const auto result = check(answer(200, newer), UpdateCheckConsent::granted, std::nullopt, "dev");
    EXPECT_EQ(result, (UpdateCheckResult{UpdateCheckOutcome::upToDate(), now}));
    ASSERT_EQ(transport->requests.size(), 1u);
    EXPECT_EQ(transport->requests[0].url, UpdateChecker::fallbackManifestURL());
}

}  // namespace
}  // namespace tollward
