#include "TollwardUI/Settings/LogTab.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

#include "tests/TollwardUI/SettingsWindowFixture.hpp"
#include "tests/support/EngineBuilder.hpp"
#include "tests/support/EngineTestAccess.hpp"

namespace tollward {
namespace {

using testing::EngineBuilder;
using testing::EngineHarness;

// The rows' accessible names (their messages) and kinds, top to bottom.
std::vector<std::pair<QString, QString>> rows(const LogTab& tab) {
    std::vector<const QWidget*> found;
    for (const QWidget* row : tab.findChildren<QWidget*>()) {
        if (row->property("eventID").isValid() && row->isVisibleTo(&tab)) {
            found.push_back(row);
        }
    }
    std::sort(found.begin(), found.end(),
              [](const QWidget* a, const QWidget* b) { return a->y() < b->y(); });
    std::vector<std::pair<QString, QString>> shown;
    for (const QWidget* row : found) {
        shown.emplace_back(row->accessibleName(), row->findChild<QLabel*>()->accessibleName());
    }
    return shown;
}

TEST(LogTabTests, NothingYetUntilTheFirstEvent) {
    EngineHarness harness;
    const auto engine = harness.makeEngine();
    LogTab tab(*engine);
    tab.resize(500, 400);
    tab.show();
    testing::settle();
    EXPECT_TRUE(testing::showsText(tab, "Nothing yet"));
    EXPECT_TRUE(rows(tab).empty());

    EngineTestAccess::append(*engine, TollwardEvent::Kind::warning, "<b>npm</b> & co");
    testing::settle();
    EXPECT_FALSE(testing::showsText(tab, "Nothing yet"));
    EXPECT_EQ(rows(tab),
              (std::vector<std::pair<QString, QString>>{{"<b>npm</b> & co", "warning"}}));
    // Outside text shows as it is, never as markup.
    EXPECT_TRUE(testing::showsText(tab, "<b>npm</b> & co"));
    for (const QLabel* label : tab.findChildren<QLabel*>()) {
        EXPECT_NE(label->textFormat(), Qt::RichText);
    }
}

TEST(LogTabTests, NewestFirstWithEachKindsLookAndTheTimeOfDay) {
    EngineHarness harness;
    const Date now = harness.clock.now();
    const auto engine =
        EngineBuilder()
            .events({TollwardEvent(now, TollwardEvent::Kind::enforced, "Dropbox paused"),
                     TollwardEvent(now.adding(-90), TollwardEvent::Kind::warning, "Late tool"),
                     TollwardEvent(now.adding(-3600), TollwardEvent::Kind::info, "Started")})
            .build(harness);
    const testing::ScopedLocale locale(QLocale(QLocale::German, QLocale::Germany));
    LogTab tab(*engine);
    testing::settle();
    EXPECT_EQ(rows(tab),
              (std::vector<std::pair<QString, QString>>{
                  {"Dropbox paused", "enforced"}, {"Late tool", "warning"}, {"Started", "info"}}));
    // 12:00 and 11:00 UTC, hours and minutes only.
    EXPECT_TRUE(testing::showsText(tab, "12:00"));
    EXPECT_TRUE(testing::showsText(tab, "11:00"));

    EXPECT_EQ(LogTab::look(TollwardEvent::Kind::info).symbol, "info.circle");
    EXPECT_EQ(LogTab::look(TollwardEvent::Kind::info).colour, std::nullopt);
    EXPECT_EQ(LogTab::look(TollwardEvent::Kind::warning).symbol, "exclamationmark.triangle");
    EXPECT_EQ(LogTab::look(TollwardEvent::Kind::warning).colour, Style::Colour::orange);
    EXPECT_EQ(LogTab::look(TollwardEvent::Kind::enforced).symbol, "hand.raised.fill");
    EXPECT_EQ(LogTab::look(TollwardEvent::Kind::enforced).colour, Style::Colour::red);
}

TEST(LogTabTests, ANewEventKeepsTheListWhereItIsScrolledTo) {
    EngineHarness harness;
    std::deque<TollwardEvent> events;
    for (int index = 0; index < 40; ++index) {
        events.emplace_back(harness.clock.now().adding(-index), TollwardEvent::Kind::info,
                            "Event " + std::to_string(index));
    }
    const auto engine = EngineBuilder().events(events).build(harness);
    LogTab tab(*engine);
    tab.resize(500, 300);
    tab.show();
    testing::settle();
    QScrollBar* bar = tab.findChild<QScrollArea*>()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum() / 2);
    const int scrolledTo = bar->value();
    const QWidget* list = tab.findChild<QScrollArea*>()->widget();

    EngineTestAccess::append(*engine, TollwardEvent::Kind::warning, "Dropbox is using a lot");
    testing::settle();
    EXPECT_EQ(bar->value(), scrolledTo);
    EXPECT_EQ(tab.findChild<QScrollArea*>()->widget(), list);
    const auto shown = rows(tab);
    ASSERT_EQ(shown.size(), 41U);
    EXPECT_EQ(shown[0].first, "Dropbox is using a lot");
    EXPECT_EQ(shown[1].first, "Event 0");
    EXPECT_EQ(shown[40].first, "Event 39");
}

}  // namespace
}  // namespace tollward
