/*
 * Checks that NetworkInterface accepts only names the kernel could give, before reading anything.
 * It also checks the loopback interface's facts against sysfs.
 */
#include "SystemTools/Support/NetworkInterface.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace tollward::tools {
namespace {

TEST(NetworkInterfaceTests, OnlyNamesTheKernelCouldGiveAreUsed) {
    for (const char* good : {"eth0", "wlp2s0", "en0", "enx00e04c680001", "veth-a.b_c"}) {
        EXPECT_TRUE(NetworkInterface::isValidName(good)) << good;
    }
    // Rejected: the empty name, dot names, slashes, a colon, whitespace, and sixteen characters,
    // one past the fifteen a kernel name holds.
    for (const char* bad :
         {"", ".", "..", "../lo", "a/b", "eth0:1", "eth 0", "eth0\n", "sixteen-chars-xx"}) {
        EXPECT_FALSE(NetworkInterface::isValidName(bad)) << bad;
    }
    // A path-like name fails validation, and a valid but absent name fails the read.
    EXPECT_FALSE(NetworkInterface::read("../lo").has_value());
    EXPECT_FALSE(NetworkInterface::read("no-such-if0").has_value());
}

TEST(NetworkInterfaceTests, ReadsTheLoopbackInterface) {
    const auto loopback = NetworkInterface::read("lo");
    ASSERT_TRUE(loopback.has_value());
    EXPECT_EQ(loopback->portName, "");  // virtual, so no hardware port
    EXPECT_EQ(loopback->hardwareAddress, "");
    std::ifstream index("/sys/class/net/lo/ifindex");
    std::uint32_t expected = 0;
    index >> expected;
    EXPECT_EQ(loopback->index, expected);
    EXPECT_GT(loopback->mtu, 0u);
}

}  // namespace
}  // namespace tollward::tools
