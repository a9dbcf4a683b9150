/*
 * Checks that MenuBarPanel::dismiss closes only panel windows (a Qt::Popup, or a window of the
 * MenuBarExtraWindow class) and returns how many it closed, which is 0 while none is shown. An
 * ordinary shown widget and a persistent toast must stay visible afterwards.
 */
#include "TollwardUI/MenuBar/MenuBarPanel.hpp"

#include <gtest/gtest.h>

#include <QWidget>

#include "TollwardCore/Foundation/Executor.hpp"
#include "TollwardUI/Toasts/ToastPresenter.hpp"
#include "tests/support/ManualExecutor.hpp"

namespace tollward {
namespace {

// A window whose class carries the panel's marker, whatever its type.
class MenuBarExtraWindow final : public QWidget {
    Q_OBJECT
};

TEST(MenuBarPanelTests, ClosesOnlyTheVisiblePanel) {
    QWidget ordinary;
    ordinary.show();
    testing::ManualExecutor executor;
    ToastPresenter toasts(executor);
    toasts.show({NotificationStyle::persistent, "a warning", "", "", {}, {}});
    QWidget popup(nullptr, Qt::Popup);

    EXPECT_EQ(MenuBarPanel::dismiss(), 0) << "the panel is closed";

    popup.show();
    EXPECT_EQ(MenuBarPanel::windowLevel(popup), 101);
    EXPECT_EQ(MenuBarPanel::dismiss(), 1);
    EXPECT_FALSE(popup.isVisible());

    // This window is shown after the popup was closed, so the count of 1 here is this window
    // alone.
    MenuBarExtraWindow marked;
    marked.show();
    EXPECT_EQ(MenuBarPanel::dismiss(), 1);
    EXPECT_FALSE(marked.isVisible());

    EXPECT_TRUE(ordinary.isVisible());
    EXPECT_EQ(toasts.visibleCount(), 1U);
}

}  // namespace
}  // namespace tollward

#include "MenuBarPanelTests.moc"
