#include "TollwardCore/Storage/InterfaceCounter.hpp"

#include <gtest/gtest.h>

#include "TollwardCore/Platform/SystemToolPaths.hpp"
#include "tests/TollwardCore/Sampling/NetworkFixtures.hpp"
#include "tests/support/ScriptedCommandRunner.hpp"

namespace tollward {
namespace {

using testing::networkFixture;
using testing::ScriptedCommandRunner;

TEST(InterfaceCounterTests, ReadsTheLinkLevelRowOfCapturedOutput) {
    struct Case {
        const char* fixture;
        const char* interface;
        std::optional<InterfaceCounter> expected;
    };
    const Case cases[] = {
        // With an address column: input bytes in column 6, output bytes in column 9.
        {"netstat-en0.txt", "en0", InterfaceCounter{9876543210, 543210987}},
        // Without one: columns 5 and 8.
        {"netstat-utun3.txt", "utun3", InterfaceCounter{567890, 678901}},
        // A down interface is starred and still matches.
        {"netstat-en5-down.txt", "en5", InterfaceCounter{81234, 64321}},
        {"netstat-en0.txt", "en1", std::nullopt},
        {"netstat-en0.txt", "en", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InterfaceCounter::parse(networkFixture(c.fixture), c.interface), c.expected)
            << c.fixture << " " << c.interface;
    }
}

TEST(InterfaceCounterTests, SkipsRowsThatAreNotAWellFormedLinkRow) {
    struct Case {
        const char* text;
        std::optional<InterfaceCounter> expected;
    };
    const Case cases[] = {
        // An address row before the link row is passed over.
        {"en0 1500 192.168.1 192.168.1.23 5 - 100 6 - 200 -\n"
         "en0 1500 <Link#4> 3c:22:fb:10:20:30 5 0 300 6 0 400 0\n",
         InterfaceCounter{300, 400}},
        // Nine columns are too few.
        {"en0 1500 <Link#4> 5 0 300 6 0 400\n", std::nullopt},
        // Tabs do not separate columns.
        {"en0\t1500\t<Link#4>\t5\t0\t300\t6\t0\t400\t0\n", std::nullopt},
        // Byte columns that are not plain unsigned decimals.
        {"en0 1500 <Link#4> 5 0 -300 6 0 400 0\n", std::nullopt},
        {"en0 1500 <Link#4> 5 0 300 6 0 18446744073709551616 0\n", std::nullopt},
        {"en0 1500 <Link#4> 5 0 3x0 6 0 400 0\n", std::nullopt},
        // Only one star is removed.
        {"en0** 1500 <Link#4> 5 0 300 6 0 400 0\n", std::nullopt},
        // Counters near the top of the range are kept whole.
        {"en0 1500 <Link#4> 5 0 18446744073709551615 6 0 1 0\n",
         InterfaceCounter{18446744073709551615u, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InterfaceCounter::parse(c.text, "en0"), c.expected) << c.text;
    }
    EXPECT_EQ((InterfaceCounter{18446744073709551615u, 2}.totalBytes()), 1u);
}

TEST(InterfaceCounterTests, CurrentRunsNetstatForTheInterfaceOnly) {
    const std::string netstat = SystemToolPaths::current().netstat;
    ScriptedCommandRunner runner;
    runner.answer(netstat, {"-ib", "-I", "en0"}, networkFixture("netstat-en0.txt"));
    EXPECT_EQ(InterfaceCounter::current(runner, ""), std::nullopt);
    EXPECT_TRUE(runner.calls().empty());
    EXPECT_EQ(InterfaceCounter::current(runner, "en0"), (InterfaceCounter{9876543210, 543210987}));
    EXPECT_EQ(InterfaceCounter::current(runner, "en9"), std::nullopt);  // the run fails
    EXPECT_EQ(runner.calls().back(),
              (ScriptedCommandRunner::Call{netstat, {"-ib", "-I", "en9"}, 4.0}));
}

TEST(InterfaceCounterTests, JsonFormNeedsBothCounters) {
    const InterfaceCounter counter{12, 34};
    EXPECT_EQ(Json::dump(counter.toJson()), R"({"inBytes":12,"outBytes":34})");
    EXPECT_EQ(InterfaceCounter::fromJson(*Json::parse(Json::dump(counter.toJson()))), counter);
    for (const char* text : {R"({"inBytes":12})", R"({"inBytes":12,"outBytes":-1})",
                             R"({"inBytes":12,"outBytes":"34"})", "[12,34]"}) {
        EXPECT_EQ(InterfaceCounter::fromJson(*Json::parse(text)), std::nullopt) << text;
    }
}

}  // namespace
}  // namespace tollward
