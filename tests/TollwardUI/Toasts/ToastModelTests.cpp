/*
 * Tests ToastModel's pure layout rules without widgets: how a list of answers splits into button
 * rows, and where cards of given sizes go in a free screen area. Each test cuts prefixes of one
 * fixed list and compares them with a table, so every count from empty upwards is checked.
 */
#include "TollwardUI/Toasts/ToastModel.hpp"

#include <gtest/gtest.h>

namespace tollward {
namespace {

using Action = NotificationAction;

// Up to three answers share one row; from four on, the first two take a row of their own and the
// rest share the next, so five gives 2 then 3.
TEST(ToastModelTests, FourOrMoreAnswersPutTheFirstTwoInARowOfTheirOwn) {
    const std::vector<Action> five{Action::terminate, Action::allowOnce, Action::muteToday,
                                   Action::view, Action::snooze};
    const struct {
        std::size_t count;
        std::vector<std::vector<Action>> rows;
    } table[] = {
        {0, {}},
        {1, {{Action::terminate}}},
        {3, {{Action::terminate, Action::allowOnce, Action::muteToday}}},
        {4, {{Action::terminate, Action::allowOnce}, {Action::muteToday, Action::view}}},
        {5,
         {{Action::terminate, Action::allowOnce},
          {Action::muteToday, Action::view, Action::snooze}}},
    };
    for (const auto& row : table) {
        // Takes the first count answers of five, so the expected rows keep the same order.
        const std::vector<Action> actions(five.begin(),
                                          five.begin() + static_cast<std::ptrdiff_t>(row.count));
        EXPECT_EQ(ToastModel::buttonRows(actions), row.rows) << row.count;
    }
}

TEST(ToastModelTests, CardsStackDownFromTheTopRightOfTheFreeArea) {
    // A free area that does not start at the screen's corner (a panel on the left and top).
    const QRect area(40, 30, 1000, 700);
    const std::vector<QSize> sizes{{340, 100}, {340, 80}, {300, 120}};
    // Right edge is 40+1000=1040, less the card width, less a 12 margin; the first top is 30+8=38,
    // and each next card sits 12 below the one above, e.g. 38+100+12=150.
    const std::vector<QPoint> expected{{1040 - 340 - 12, 38},
                                       {1040 - 340 - 12, 38 + 100 + 12},
                                       {1040 - 300 - 12, 38 + 100 + 12 + 80 + 12}};
    // count 0 checks that an empty list gives no origins.
    for (std::size_t count = 0; count <= sizes.size(); ++count) {
        const std::vector<QSize> shown(sizes.begin(),
                                       sizes.begin() + static_cast<std::ptrdiff_t>(count));
        EXPECT_EQ(ToastModel::origins(area, shown),
                  std::vector<QPoint>(expected.begin(),
                                      expected.begin() + static_cast<std::ptrdiff_t>(count)))
            << count;
    }
}

}  // namespace
}  // namespace tollward
