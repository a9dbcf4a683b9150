#include "TollwardUI/Settings/LogTab.hpp"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "TollwardCore/Engine/TickInputs.hpp"
#include "tests/TollwardUI/SettingsWindowFixture.hpp"
#include "tests/support/EngineBuilder.hpp"
#include "tests/support/EngineTestAccess.hpp"
#include "tests/support/qt/WheelTurn.hpp"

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

// Turns the mouse wheel over the middle of the list by `notches`, towards the end (negative: the
// start).
void wheel(QScrollArea& scroll, int notches) {
    QWidget* viewport = scroll.viewport();
    testing::turnWheel(*scroll.window(),
                       viewport->mapTo(scroll.window(), viewport->rect().center()), notches);
}

struct VisibleRow {
    QString eventID;
    int top = 0;  // in the viewport

    bool operator==(const VisibleRow&) const = default;
};

void PrintTo(const VisibleRow& row, std::ostream* out) {
    *out << "event " << row.eventID.toStdString() << " at " << row.top;
}

// A Log tab over the given events, shown at 500 × 300, and the passes that log more events.
struct ShownLog {
    ShownLog(EngineHarness& harnessUsed, std::deque<TollwardEvent> events,
             std::vector<std::string> timedOutTools)
        : harness(harnessUsed),
          engine(EngineBuilder().events(std::move(events)).build(harness)),
          timedOut(std::move(timedOutTools)),
          tab(*engine) {
        tab.resize(500, 300);
        tab.show();
        testing::settle();
    }

    // A pass five seconds on, on which each of the tools timed out, which logs a warning each.
    void pass() {
        harness.advance(5);
        TickInputs inputs;
        inputs.timedOutCommands = timedOut;
        EngineTestAccess::apply(*engine, inputs);
        testing::settle();
    }
    [[nodiscard]] QScrollArea& scroll() { return *tab.findChild<QScrollArea*>(); }

    EngineHarness& harness;
    std::unique_ptr<TollwardEngine> engine;
    std::vector<std::string> timedOut;
    LogTab tab;
};

// The row at the top of the viewport: the first whose bottom is inside it.
VisibleRow firstVisibleRow(QScrollArea& scroll) {
    VisibleRow first{{}, std::numeric_limits<int>::max()};
    for (const QWidget* row : scroll.widget()->findChildren<QWidget*>()) {
        const QRect shown(row->mapTo(scroll.viewport(), QPoint()), row->size());
        if (row->property("eventID").isValid() && shown.bottom() >= 0 && shown.top() < first.top) {
            first = {row->property("eventID").toString(), shown.top()};
        }
    }
    return first;
}

// Scrolled down, the rows being read stay where they are as passes log events above them; at the
// top, the newest events show.
TEST(LogTabTests, ScrolledLogKeepsTheRowsInViewAsEventsArriveAbove) {
    const std::string nettopTimedOut = "nettop 超时未返回，本轮采样已跳过";
    const std::string psTimedOut = "ps 超时未返回，本轮采样已跳过";
    struct Case {
        const char* name;
        std::size_t logged;
        // The log holds rows like those a pass adds, so that a full log keeps its height.
        bool likeNew;
        int notches;
        QString picture;  // none: empty
    };
    const std::vector<Case> cases{
        {"a short log scrolled a little", 40, false, 8, "log-tab-scrolled"},
        {"a short log scrolled to its end", 40, false, 1000, "log-tab-scrolled-to-end"},
        {"a full log", TollwardEngine::eventCapacity, true, 8, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineHarness harness;
        std::deque<TollwardEvent> events;
        for (std::size_t index = 0; index < c.logged; ++index) {
            const std::string message = !c.likeNew       ? "Event " + std::to_string(index)
                                        : index % 2 == 0 ? psTimedOut
                                                         : nettopTimedOut;
            events.emplace_back(harness.clock.now().adding(-static_cast<double>(index)),
                                TollwardEvent::Kind::warning, message);
        }
        // A pass whose traffic snapshot and process listing both timed out logs two warnings.
        ShownLog log(harness, std::move(events), {"/usr/bin/nettop", "/bin/ps"});
        const auto& engine = log.engine;
        LogTab& tab = log.tab;
        const auto pass = [&log] { log.pass(); };
        QScrollArea& scroll = log.scroll();
        const QWidget* list = scroll.widget();
        wheel(scroll, c.notches);
        ASSERT_GT(scroll.verticalScrollBar()->value(), 0);
        const VisibleRow read = firstVisibleRow(scroll);

        for (int batch = 1; batch <= 3; ++batch) {
            pass();
            EXPECT_EQ(firstVisibleRow(scroll), read) << "after batch " << batch;
        }
        EXPECT_EQ(scroll.widget(), list);
        const auto shown = rows(tab);
        EXPECT_EQ(shown.size(), std::min(c.logged + 6, TollwardEngine::eventCapacity));
        EXPECT_EQ(shown[0],
                  (std::pair<QString, QString>(QString::fromStdString(psTimedOut), "warning")));
        if (!c.likeNew) {
            EXPECT_EQ(shown[6].first, "Event 0");
            EXPECT_EQ(shown.back().first, "Event 39");
        }
        if (!c.picture.isEmpty()) {
            testing::savePicture(tab, c.picture);
        }

        wheel(scroll, -1000);
        ASSERT_EQ(scroll.verticalScrollBar()->value(), 0);
        pass();
        EXPECT_EQ(scroll.verticalScrollBar()->value(), 0);
        EXPECT_EQ(firstVisibleRow(scroll).eventID, engine->events().front().id.c_str());
        if (!c.picture.isEmpty()) {
            testing::savePicture(tab, c.picture + "-then-top");
        }
    }
}

// Chooses "Scroll here" in the scroll bar's context menu, opened at `y` on the bar.
void scrollHere(QScrollBar& bar, int y) {
    bool chosen = false;
    // The menu runs its own event loop.
    QTimer::singleShot(0, [&chosen] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) {
            return;
        }
        for (QAction* action : menu->actions()) {
            if (action->text() == "Scroll here") {
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                chosen = true;
            }
        }
    });
    const QPoint at(bar.width() / 2, y);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, bar.mapToGlobal(at));
    QCoreApplication::sendEvent(&bar, &event);
    EXPECT_TRUE(chosen);
}

// Sets the list's scroll position as an accessibility client does.
void setAccessibly(QScrollBar& bar, int value) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&bar);
    ASSERT_NE(accessible, nullptr);
    ASSERT_NE(accessible->valueInterface(), nullptr);
    accessible->valueInterface()->setCurrentValue(value);
}

// Scrolled down, with the rows being read kept in place through a pass, the list is scrolled in a
// way that is no scroll-bar action: the next pass leaves it where it was put, and at the top the
// newest events show.
TEST(LogTabTests, ScrollHereOrAnyOtherScrollLeavesTheListWhereItWasPut) {
    struct Case {
        const char* name;
        bool toTop;
        std::function<void(QScrollBar&)> scroll;
        QString picture;  // none: empty
    };
    const std::vector<Case> cases{
        {"Scroll here, down the bar", false,
         [](QScrollBar& bar) { scrollHere(bar, bar.height() * 3 / 4); }, "log-tab-scroll-here"},
        {"Scroll here, at the top of the bar", true, [](QScrollBar& bar) { scrollHere(bar, 0); },
         "log-tab-scroll-here-top"},
        {"an accessibility client, further down",
         false,
         [](QScrollBar& bar) { setAccessibly(bar, bar.value() + 600); },
         {}},
        {"an accessibility client, to the top",
         true,
         [](QScrollBar& bar) { setAccessibly(bar, 0); },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineHarness harness;
        std::deque<TollwardEvent> events;
        for (int index = 0; index < 60; ++index) {
            events.emplace_back(harness.clock.now().adding(-index), TollwardEvent::Kind::info,
                                "Event " + std::to_string(index));
        }
        ShownLog log(harness, std::move(events), {"/usr/bin/nettop"});
        const auto& engine = log.engine;
        const auto pass = [&log] { log.pass(); };
        QScrollArea& scroll = log.scroll();
        QScrollBar& bar = *scroll.verticalScrollBar();
        wheel(scroll, 8);
        pass();
        const VisibleRow read = firstVisibleRow(scroll);
        ASSERT_GT(bar.value(), 0);

        c.scroll(bar);
        testing::settle();
        const VisibleRow put = firstVisibleRow(scroll);
        ASSERT_NE(put, read);
        EXPECT_EQ(bar.value() == 0, c.toTop);
        pass();
        if (c.toTop) {
            EXPECT_EQ(bar.value(), 0);
            EXPECT_EQ(firstVisibleRow(scroll).eventID,
                      QString::fromStdString(engine->events().front().id));
        } else {
            EXPECT_EQ(firstVisibleRow(scroll), put);
        }
        if (!c.picture.isEmpty()) {
            testing::savePicture(log.tab, c.picture);
        }
    }
}

}  // namespace
}  // namespace tollward
