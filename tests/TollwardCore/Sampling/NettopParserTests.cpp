/*
 * Tests NettopParser on nettop CSV text. Process rows, with "Name.pid" in the second field, set
 * the current pid. Connection rows after them become samples for that pid when their third field,
 * the interface, passes the filter, and when the fourth and fifth fields, bytes in and out, read
 * as unsigned 64-bit numbers. Fields are trimmed of spaces, Unicode ones included, before they are
 * read.
 */
#include "TollwardCore/Sampling/NettopParser.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace tollward {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Read in binary mode so no line-ending translation happens before parsing.
std::string fixture(const std::string& name) {
    std::ifstream file(std::string(TOLLWARD_TEST_FIXTURES) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(NettopParserTests, CapturedSnapshotKeepsRemoteTrafficOfTheWatchedInterface) {
    // Only rows on en0 survive, each attributed to the pid of the process row above it.
    const auto samples = NettopParser::parse(fixture("nettop-snapshot.csv"), "en0");
    EXPECT_THAT(
        samples,
        ElementsAre(
            ConnectionSample{812, "tcp4 172.20.10.2:50123<->142.250.74.78:443", 900000, 88000},
            ConnectionSample{812, "tcp6 2a02:908::12.50200<->2606:4700::1111.443", 4332, 123},
            ConnectionSample{4711, "udp4 172.20.10.2:61000<->3.7.35.12:8801", 1200, 2400}));
}

TEST(NettopParserTests, InterfaceFilter) {
    const std::string csv =
        "x,App.7,,0,0\n"
        "x,tcp4 10.0.0.2:1<->8.8.8.8:443,en0,1,2\n"
        "x,tcp4 10.0.0.2:2<->8.8.8.8:443,en1,3,4\n";
    const auto connections = [](const std::vector<ConnectionSample>& samples) {
        std::vector<std::string> texts;
        for (const auto& sample : samples) {
            texts.push_back(sample.connection);
        }
        return texts;
    };
    EXPECT_THAT(connections(NettopParser::parse(csv, "en0")),
                ElementsAre("tcp4 10.0.0.2:1<->8.8.8.8:443"));
    EXPECT_THAT(connections(NettopParser::parse(csv, std::nullopt)),
                ElementsAre("tcp4 10.0.0.2:1<->8.8.8.8:443", "tcp4 10.0.0.2:2<->8.8.8.8:443"));
    // An empty interface name filters nothing, like nullopt, and the match is case-sensitive.
    EXPECT_EQ(NettopParser::parse(csv, "").size(), 2u);
    EXPECT_THAT(NettopParser::parse(csv, "EN0"), IsEmpty());
}

TEST(NettopParserTests, RowsThatDropOrKeepTheCurrentProcess) {
    struct Case {
        const char* name;
        std::string csv;
        std::vector<ConnectionSample> expected;
    };
    const std::string good = "x,tcp4 a<->8.8.8.8:443,en0,10,20\n";
    // Rows before the first process row are dropped. A process row whose pid is unreadable clears
    // the current pid until a readable one follows: no dot, a trailing dot, a sign, or a value
    // above 2147483647. A row too short to be either leaves the pid as it was. An empty,
    // non-numeric or over 18446744073709551615 byte count drops the row, and extra fields are
    // ignored. A carriage return is no padding, so "10\r" fails.
    const std::vector<Case> cases = {
        {"empty text", "", {}},
        {"rows before any process row, title row included",
         "time,,interface,bytes_in,bytes_out,\n" + good,
         {}},
        {"unreadable pid drops rows until the next readable one",
         "x,App.7,,0,0\nx,Broken.abc,,0,0\n" + good + "x,Next.9,,0,0\n" + good,
         {{9, "tcp4 a<->8.8.8.8:443", 10, 20}}},
        {"name without a dot", "x,App.7,,0,0\nx,nodot,,0,0\n" + good, {}},
        {"name ending in a dot", "x,App.7,,0,0\nx,App.,,0,0\n" + good, {}},
        {"pid just above Int32", "x,App.2147483648,,0,0\n" + good, {}},
        {"signed pid", "x,App.+7,,0,0\n" + good, {}},
        {"largest Int32 pid",
         "x,App.2147483647,,0,0\n" + good,
         {{2147483647, "tcp4 a<->8.8.8.8:443", 10, 20}}},
        {"four fields keep the current pid",
         "x,App.7,,0,0\nx,Other.8,\n" + good,
         {{7, "tcp4 a<->8.8.8.8:443", 10, 20}}},
        {"empty bytes in", "x,App.7,,0,0\nx,tcp4 a<->8.8.8.8:443,en0,,20\n", {}},
        {"letters in bytes out", "x,App.7,,0,0\nx,tcp4 a<->8.8.8.8:443,en0,10,2x\n", {}},
        {"bytes beyond UInt64",
         "x,App.7,,0,0\nx,tcp4 a<->8.8.8.8:443,en0,18446744073709551616,1\n",
         {}},
        {"largest UInt64 and padded fields",
         "x, App.7 ,,0,0\nx,\t tcp4 a<->8.8.8.8:443 ,en0, 18446744073709551615 ,0,extra\n",
         {{7, "tcp4 a<->8.8.8.8:443", std::numeric_limits<std::uint64_t>::max(), 0}}},
        {"fields padded with other Unicode spaces",
         "x,\u3000App.7\u00A0,,0,0\n"
         "x,\u2009tcp4 a<->8.8.8.8:443\u202F,en0\u1680,10\u00A0,\u200A20\u205F\u2000\n",
         {{7, "tcp4 a<->8.8.8.8:443", 10, 20}}},
        {"a line break is no field padding",
         "x,App.7,,0,0\nx,tcp4 a<->8.8.8.8:443,en0,10\r,20\n",
         {}},
        {"text without <-> counts",
         "x,App.7,,0,0\nx,tcp4 weird,en0,1,1\n",
         {{7, "tcp4 weird", 1, 1}}},
    };
    for (const auto& c : cases) {
        // Every case filters on en0.
        EXPECT_EQ(NettopParser::parse(c.csv, "en0"), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace tollward
