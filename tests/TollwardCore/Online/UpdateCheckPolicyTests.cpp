/*
 * Tests the update-check policy's pure decisions: when a check is due, how a fetched manifest is
 * judged against the running version and system, how a manifest is read from and written to JSON,
 * and how consent maps to its stored strings. Each test runs a table of cases through one static
 * function and prints the failing row's inputs. Times are exact offsets from one fixed instant, so
 * no real clock is involved.
 */
#include "TollwardCore/Online/UpdateCheckPolicy.hpp"

#include <gtest/gtest.h>

namespace tollward {
namespace {

// Fixed "now" for every case. Last-checked times are built as exact offsets from it, so the
// one-day boundary can be probed to the second.
constexpr Date checkNow(800000000.0);

// The table pins the rule. With granted consent, a check is due when none was recorded, when at
// least 86400 seconds have passed (86399 is not enough, 86400 is), or when the stored time lies
// after now. Unasked and denied consent are never due here, and denied stays false even 1e9
// seconds later.
TEST(UpdateCheckPolicyTests, ChecksAtMostOnceADayAndOnlyWithConsent) {
    struct Case {
        UpdateCheckConsent consent;
        // Seconds before now of the previous check. nullopt means no check was recorded, and a
        // negative value puts it in the future.
        std::optional<double> lastCheckedSecondsAgo;
        bool due;
    };
    const Case cases[] = {
        {UpdateCheckConsent::granted, std::nullopt, true},
        {UpdateCheckConsent::granted, 86399.0, false},
        {UpdateCheckConsent::granted, 86400.0, true},
        {UpdateCheckConsent::granted, 10 * 3600.0, false},
        {UpdateCheckConsent::granted, 25 * 3600.0, true},
        {UpdateCheckConsent::granted, 0.0, false},
        // The clock went back, or the stored time lies in the future.
        {UpdateCheckConsent::granted, -1.0, true},
        {UpdateCheckConsent::granted, -3600.0, true},
        {UpdateCheckConsent::unasked, std::nullopt, false},
        {UpdateCheckConsent::denied, std::nullopt, false},
        {UpdateCheckConsent::denied, 1e9, false},
    };
    for (const auto& c : cases) {
        std::optional<Date> last;
        if (c.lastCheckedSecondsAgo) {
            // adding takes a signed offset, so seconds-ago is negated: 3600 gives an hour before
            // now, and -3600 gives an hour after.
            last = checkNow.adding(-*c.lastCheckedSecondsAgo);
        }
        // A missing time prints as -0.5, a value no row uses, so it cannot be mistaken for a real
        // offset.
        EXPECT_EQ(UpdateCheckPolicy::shouldCheck(c.consent, last, checkNow), c.due)
            << rawValue(c.consent) << " " << c.lastCheckedSecondsAgo.value_or(-0.5);
    }
}

// Every case below leaves the release-notes address empty. The minimum system version is absent
// unless given.
UpdateManifest manifest(std::string latest, std::string url,
                        std::optional<std::string> minimumSystem = std::nullopt) {
    return UpdateManifest{std::move(latest), std::move(url), std::nullopt,
                          std::move(minimumSystem)};
}

// The rows show an unparsable running version such as beta getting up to date whatever is offered,
// even with an http address. A version that does not parse, or an address that is not https with a
// host, makes the manifest unreadable. That holds even when the offer is older than the running
// version.
TEST(UpdateCheckPolicyTests, JudgesTheManifest) {
    using Verdict = UpdateCheckOutcome;
    const std::string https = "https://downloads.example.org/Tollward-2.0.zip";
    struct Case {
        const char* current;
        UpdateManifest manifest;
        // The running system version. nullopt or an unparsable value such as unknown waives the
        // minimum, as does an unparsable minimum such as fifteen.
        std::optional<std::string> system;
        Verdict expected;
    };
    // 1.0.0 is not newer than 1.0, so trailing zeros compare equal. The scheme matches regardless
    // of case. A minimum of 15.0 admits a system of exactly 15.0 but not 14.5.
    const Case cases[] = {
        {"1.0", manifest("2.0", https), "14.5", Verdict::updateAvailable("2.0", https)},
        {"1.0", manifest("1.0.0", https), "14.5", Verdict::upToDate()},
        {"2.1", manifest("2.0", https), "14.5", Verdict::upToDate()},
        {"beta", manifest("99", https), "14.5", Verdict::upToDate()},
        {"beta", manifest("99", "http://x.org/a"), "14.5", Verdict::upToDate()},
        {"1.0", manifest("two", https), "14.5", Verdict::manifestUnreadable()},
        {"1.0", manifest("2.0", "http://downloads.example.org/a.zip"), "14.5",
         Verdict::manifestUnreadable()},
        // The address is checked even when nothing newer is offered.
        {"3.0", manifest("2.0", "http://downloads.example.org/a.zip"), "14.5",
         Verdict::manifestUnreadable()},
        {"1.0", manifest("2.0", "HTTPS://Downloads.Example.org/a.zip"), "14.5",
         Verdict::updateAvailable("2.0", "HTTPS://Downloads.Example.org/a.zip")},
        {"1.0", manifest("2.0", "https:///a.zip"), "14.5", Verdict::manifestUnreadable()},
        {"1.0", manifest("2.0", "https://"), "14.5", Verdict::manifestUnreadable()},
        {"1.0", manifest("2.0", "downloads.example.org/a.zip"), "14.5",
         Verdict::manifestUnreadable()},
        {"1.0", manifest("2.0", ""), "14.5", Verdict::manifestUnreadable()},
        {"1.0", manifest("2.0", "https://exa mple.org/"), "14.5", Verdict::manifestUnreadable()},
        {"1.0", manifest("2.0", https, "15.0"), "14.5", Verdict::upToDate()},
        {"1.0", manifest("2.0", https, "15.0"), "15.0", Verdict::updateAvailable("2.0", https)},
        {"1.0", manifest("2.0", https, "15.0"), std::nullopt,
         Verdict::updateAvailable("2.0", https)},
        {"1.0", manifest("2.0", https, "fifteen"), "14.5", Verdict::updateAvailable("2.0", https)},
        {"1.0", manifest("2.0", https, "15.0"), "unknown", Verdict::updateAvailable("2.0", https)},
        // The version is reported as the manifest wrote it.
        {"1.0", manifest(" 2.0 ", https), "14.5", Verdict::updateAvailable(" 2.0 ", https)},
    };
    for (const auto& c : cases) {
        // Verdicts are compared whole, so an offered update must carry the manifest's version and
        // address unchanged, surrounding spaces included.
        EXPECT_EQ(UpdateCheckPolicy::outcome(c.current, c.manifest, c.system), c.expected)
            << c.current << " against " << c.manifest.latestVersion << " at "
            << c.manifest.downloadURL;
    }
}

// Reading needs latestVersion and downloadURL as strings. The optional keys may be absent or null,
// and unknown keys such as extra are ignored. A wrong type in a present key, or a top-level array,
// rejects the whole manifest.
TEST(UpdateCheckPolicyTests, ManifestReadsItsKeysStrictly) {
    // The parse result is dereferenced unchecked, so every input here is valid JSON and only
    // manifest reading is exercised.
    const auto read = [](const char* text) { return UpdateManifest::fromJson(*Json::parse(text)); };
    const auto full = read(
        R"({"latestVersion":"2.0","downloadURL":"https://a/b","releaseNotesURL":"https://a/n",)"
        R"("minimumSystemVersion":"14.0","extra":[1]})");
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(*full, (UpdateManifest{"2.0", "https://a/b", "https://a/n", "14.0"}));
    // Writing and reading back must give the same manifest, so all four keys survive the round
    // trip.
    EXPECT_EQ(read(Json::dump(full->toJson()).c_str()), full);

    // downloadURL "x" is accepted: reading checks types, and the address is judged later by the
    // policy.
    const auto minimal =
        read(R"({"latestVersion":"2.0","downloadURL":"x","releaseNotesURL":null})");
    ASSERT_TRUE(minimal.has_value());
    EXPECT_EQ(*minimal, (UpdateManifest{"2.0", "x", std::nullopt, std::nullopt}));
    // Absent optional keys are left out rather than written as null, and the required keys come
    // out in this order.
    EXPECT_EQ(Json::dump(minimal->toJson()), R"({"latestVersion":"2.0","downloadURL":"x"})");

    for (const char* rejected : {
             R"({"latestVersion":"2.0"})",
             R"({"downloadURL":"https://a/b"})",
             R"({"latestVersion":null,"downloadURL":"https://a/b"})",
             R"({"latestVersion":2.0,"downloadURL":"https://a/b"})",
             R"({"latestVersion":"2.0","downloadURL":"https://a/b","minimumSystemVersion":14})",
             R"(["2.0","https://a/b"])",
         }) {
        EXPECT_FALSE(read(rejected).has_value()) << rejected;
    }
}

// Every consent value must survive the round trip through its stored string. Parsing is exact, so
// a change of case or an empty string gives no value.
TEST(UpdateCheckPolicyTests, ConsentRawValuesRoundTrip) {
    for (const auto consent : allUpdateCheckConsents) {
        EXPECT_EQ(updateCheckConsentFromRawValue(rawValue(consent)), consent);
    }
    EXPECT_EQ(rawValue(UpdateCheckConsent::unasked), "unasked");
    EXPECT_EQ(rawValue(UpdateCheckConsent::granted), "granted");
    EXPECT_EQ(rawValue(UpdateCheckConsent::denied), "denied");
    EXPECT_FALSE(updateCheckConsentFromRawValue("Granted").has_value());
    EXPECT_FALSE(updateCheckConsentFromRawValue("").has_value());
}

}  // namespace
}  // namespace tollward
