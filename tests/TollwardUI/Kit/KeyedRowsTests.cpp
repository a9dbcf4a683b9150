#include "TollwardUI/Kit/KeyedRows.hpp"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "tests/TollwardUI/ViewTesting.hpp"
#include "tests/support/qt/QtWait.hpp"
#include "tests/support/qt/TabKey.hpp"

namespace tollward {
namespace {

using Keys = std::vector<std::string>;

QPushButton* button(const QString& name) {
    auto* made = new QPushButton(name);
    made->setAccessibleName(name);
    return made;
}

// A window with a button "before", a list whose row of each key has the buttons "<key> first"
// and "<key> second", and a button "after".
class KeyedRowsTest : public ::testing::Test {
protected:
    KeyedRowsTest() {
        auto* layout = new QVBoxLayout(&window_);
        layout->addWidget(button("before"));
        auto* box = new QWidget;
        rows_ = std::make_unique<KeyedRows<QWidget>>(*new QVBoxLayout(box));
        layout->addWidget(box);
        layout->addWidget(button("after"));
        window_.show();
        EXPECT_TRUE(testing::waitForEvents([this] { return window_.isActiveWindow(); }));
    }

    void show(const Keys& keys) {
        rows_->update(
            keys, [](const std::string& key) { return key; },
            [](const std::string& key) {
                auto* row = new QWidget;
                auto* line = new QHBoxLayout(row);
                line->addWidget(button(QString::fromStdString(key) + " first"));
                line->addWidget(button(QString::fromStdString(key) + " second"));
                return row;
            },
            [](QWidget& /*row*/, const std::string& /*key*/) {});
    }
    // The key of each row, in the list's order.
    Keys shown() const {
        Keys keys;
        for (const QWidget* row : rows_->rows()) {
            keys.push_back(row->findChild<QPushButton*>()->text().section(' ', 0, 0).toStdString());
        }
        return keys;
    }
    void focus(const QString& name) {
        for (QWidget* widget : window_.findChildren<QWidget*>()) {
            if (widget->accessibleName() == name) {
                widget->setFocus(Qt::TabFocusReason);
            }
        }
        ASSERT_EQ(testing::focusedName(), name);
    }

    QWidget window_;
    std::unique_ptr<KeyedRows<QWidget>> rows_;
};

// The focus in a row that goes moves to the same button of the row that takes its place, as an
// item view keeps its current index; a row that stays keeps it wherever it moves; Tab goes on in
// the list's order, whatever order the rows were made in.
TEST_F(KeyedRowsTest, TheFocusStaysInTheListAsItsRowsChange) {
    struct Case {
        const char* name;
        Keys before;
        QString focused;
        Keys after;
        QString focusedAfter;
        QString tabbedTo;
    };
    const std::vector<Case> cases{
        {"to the next row", {"A", "B", "C"}, "B second", {"A", "C"}, "C second", "after"},
        {"from the last row", {"A", "B", "C"}, "C first", {"A", "B"}, "B first", "B second"},
        {"to a new row in its place", {"A", "B"}, "A second", {"N", "B"}, "N second", "B first"},
        {"as the rows reorder", {"A", "B"}, "B second", {"B", "A", "N"}, "B second", "A first"},
        {"past an emptied list", {"A"}, "A first", {}, "after", "before"},
        {"outside the list", {"A", "B"}, "before", {"N", "B"}, "before", "N first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show({});
        show(c.before);
        focus(c.focused);
        show(c.after);
        EXPECT_EQ(testing::focusedName(), c.focusedAfter);
        testing::pressTab(window_);
        EXPECT_EQ(testing::focusedName(), c.tabbedTo);
    }
}

// Held rows whose keys are gone stay where they were as the rows around them come and go, with
// the focus in them or not, and Tab goes through them in the list's order; released, a row goes
// at the next update, and a key listed again is held no more.
TEST_F(KeyedRowsTest, HeldRowsStayUntilReleased) {
    show({"A", "B", "C", "D"});
    focus("B second");
    rows_->hold("B");
    rows_->hold("D");
    show({"A", "C"});
    EXPECT_EQ(shown(), (Keys{"A", "B", "C", "D"}));
    show({"C", "E"});
    EXPECT_EQ(shown(), (Keys{"B", "C", "D", "E"}));
    EXPECT_EQ(testing::focusedName(), "B second");

    testing::pressTab(window_);
    show({"C", "E"});
    EXPECT_EQ(shown(), (Keys{"B", "C", "D", "E"}));
    testing::pressTab(window_);
    testing::pressTab(window_);
    EXPECT_EQ(testing::focusedName(), "D first");

    rows_->release("B");
    show({"C", "E"});
    EXPECT_EQ(shown(), (Keys{"C", "D", "E"}));
    EXPECT_EQ(testing::focusedName(), "D first");
    show({"C", "D", "E"});
    show({"C", "E"});
    EXPECT_EQ(shown(), (Keys{"C", "E"}));
    EXPECT_EQ(testing::focusedName(), "E first");

    rows_->hold("C");
    rows_->hold("E");
    rows_->releaseAll();
    show({});
    EXPECT_TRUE(shown().empty());
}

}  // namespace
}  // namespace tollward
