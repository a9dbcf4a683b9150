/*
 * Checks the rule that marks a window as a menu bar panel, from its class name and its window
 * level.
 */
#include "TollwardCore/Warnings/MenuBarPanelIdentity.hpp"

#include <gtest/gtest.h>

namespace tollward {
namespace {

TEST(MenuBarPanelIdentityTests, MarkerInTheClassNameOrThePopUpMenuLevel) {
    struct Case {
        const char* className;
        int level;
        bool expected;
    };
    // The marker must appear with this exact case, anywhere in the class name. Only level 101
    // counts, not its neighbours 100 and 102. An empty name at level 0 matches nothing.
    const Case cases[] = {
        {"NSWindow", 101, true},
        {"MenuBarExtraWindow", 0, true},
        {"AppKit.MenuBarExtraWindow_Host", 3, true},
        {"menubarextrawindow", 0, false},
        {"NSWindow", 100, false},
        {"NSWindow", 102, false},
        {"", 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MenuBarPanelIdentity::isMenuBarPanel(c.className, c.level), c.expected)
            << c.className << " at level " << c.level;
    }
}

}  // namespace
}  // namespace tollward
