/*
 * Checks the tether hint's detail sentence: it names the interface still in use when one is given,
 * and otherwise says traffic is going elsewhere.
 */
#include "TollwardUI/MenuBar/TetherHintRowModel.hpp"

#include <gtest/gtest.h>

namespace tollward {
namespace {

TEST(TetherHintRowModelTests, TheDetailNamesTheBusyInterfaceOnlyWhenThereIsOne) {
    EXPECT_EQ(TetherHintRowModel::detail("iPhone USB", "Wi-Fi"),
              "iPhone USB is ready, but Linux is still using Wi-Fi.");
    EXPECT_EQ(TetherHintRowModel::detail("usb0", ""),
              "usb0 is ready, but Linux is sending traffic elsewhere.");
}

}  // namespace
}  // namespace tollward
