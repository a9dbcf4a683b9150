#include "TollwardUI/MenuBar/MenuBarLabel.hpp"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <functional>
#include <string>
#include <vector>

#include "TollwardUI/Kit/SymbolTable.hpp"
#include "TollwardUI/MenuBar/MenuBarIcon.hpp"
#include "TollwardUI/MenuBar/MenuBarLabelModel.hpp"
#include "tests/TollwardUI/MenuBar/PanelFixture.hpp"
#include "tests/TollwardUI/ViewTesting.hpp"
#include "tests/support/EngineBuilder.hpp"

namespace tollward {
namespace {

using MenuBar = MenuPresentation::MenuBar;
using testing::EngineBuilder;
using testing::EngineHarness;
using testing::MiB;

// Watching a hotspot with a quarter of a 1,000 MB plan used and a rule that can raise alerts.
EngineBuilder watchingHotspot() {
    EngineBuilder builder;
    builder.running(true)
        .status(testing::hotspot())
        .settings(testing::settingsWithRule(60, MiB))
        .budget(testing::budgetOf(1000, 250));
    return builder;
}

TEST(MenuBarLabelTests, TitleAndSymbolForTheEngineState) {
    const std::vector<SuspendedApp> onePaused{
        SuspendedApp("Sync", {4101}, 0, EngineHarness::defaultStart)};
    TollwardSettings everyNetwork = testing::settingsWithRule(60, MiB);
    everyNetwork.meteredOnly = false;
    struct Case {
        const char* name;
        std::function<void(EngineBuilder&)> state;
        std::optional<double> alertAge;  // seconds since the alert, if one was raised
        MenuBar shown;
    };
    const std::vector<Case> cases{
        {"stopped", [](EngineBuilder& b) { b.running(false); }, 0, {"off", "shield.slash"}},
        {"a quarter used", [](EngineBuilder&) {}, std::nullopt, {"25%", "shield.lefthalf.filled"}},
        {"nothing used",
         [](EngineBuilder& b) { b.budget(testing::budgetOf(1000, 0)); },
         std::nullopt,
         {"0%", "shield.lefthalf.filled"}},
        {"over the plan",
         [](EngineBuilder& b) { b.budget(testing::budgetOf(1000, 1500)); },
         std::nullopt,
         {"100%", "shield.lefthalf.filled"}},
        {"an empty plan",
         [](EngineBuilder& b) { b.budget(testing::budgetOf(0, 100)); },
         std::nullopt,
         {"0%", "shield.lefthalf.filled"}},
        {"not metered",
         [](EngineBuilder& b) { b.status(testing::homeWiFi()); },
         std::nullopt,
         {"", "shield"}},
        {"not metered, an idle tether",
         [](EngineBuilder& b) { b.status(testing::homeWiFi()).idleTetherInterface("en7"); },
         std::nullopt,
         {"", "cable.connector"}},
        {"not metered, watching every network",
         [&](EngineBuilder& b) { b.status(testing::homeWiFi()).settings(everyNetwork); },
         std::nullopt,
         {"25%", "shield.lefthalf.filled"}},
        {"a paused app beats the network and the alert",
         [&](EngineBuilder& b) { b.status(testing::homeWiFi()).suspended(onePaused); },
         0,
         {"1", "pause.circle.fill"}},
        {"an alert 29 s old",
         [](EngineBuilder&) {},
         29,
         {"Sync 2.0 MB", "exclamationmark.shield.fill"}},
        {"an alert 30 s old, not seen",
         [](EngineBuilder&) {},
         30,
         {"25%", "shield.lefthalf.filled.badge.checkmark"}},
    };
    for (const Case& c : cases) {
        EngineHarness harness;
        EngineBuilder builder = watchingHotspot();
        c.state(builder);
        const auto engine = builder.build(harness);
        if (c.alertAge) {
            testing::raiseAlert(harness, *engine, "Sync", 2 * MiB);
            harness.advance(*c.alertAge);
        }
        EXPECT_EQ(MenuBarLabelModel::menuBar(*engine, harness.clock.now()), c.shown) << c.name;
    }
    EXPECT_EQ(MenuBarLabelModel::budgetFraction(std::nullopt), std::nullopt);
}

TEST(MenuBarLabelTests, OnlyAPercentageOrACountIsPaintedOnTheIcon) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> titles{
        {"25%", "25%"},
        {"100%", "100%"},
        {"3", "3"},
        {"off", std::nullopt},
        {"", std::nullopt},
        {"\u2014", std::nullopt},
        {"%", std::nullopt},
        {"Sync 2.0 MB", std::nullopt},
        {"2%5", std::nullopt},
    };
    for (const auto& [title, painted] : titles) {
        EXPECT_EQ(MenuBarLabelModel::shortTitle({title, "shield"}), painted) << title;
    }
    EXPECT_EQ(MenuBarLabelModel::toolTip({"25%", "shield"}), "Tollward\n25%");
    EXPECT_EQ(MenuBarLabelModel::toolTip({"", "shield"}), "Tollward");
}

// Whether the lower half of the picture differs from the bare symbol's.
bool pillPainted(const MenuBar& bar, int size) {
    const QImage withTitle = MenuBarIcon::picture(bar, Qt::white, size).toImage();
    const QImage bare = SymbolTable::tinted(bar.symbol, Qt::white, QSize(size, size)).toImage();
    for (int y = size / 2; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (withTitle.pixel(x, y) != bare.pixel(x, y)) {
                return true;
            }
        }
    }
    return false;
}

TEST(MenuBarLabelTests, TheTrayIconShowsTheSymbolTheShortTitleAndTheTitleAsItsTooltip) {
    EngineHarness harness;
    const auto engine = watchingHotspot().build(harness);
    MenuBarLabel label(*engine, harness.executor);
    QSystemTrayIcon tray;
    label.attach(tray);
    EXPECT_EQ(tray.toolTip(), "Tollward\n25%");
    EXPECT_FALSE(tray.icon().isNull());
    EXPECT_TRUE(pillPainted(label.menuBar(), 22));
    EXPECT_FALSE(pillPainted({"Sync 2.0 MB", "exclamationmark.shield.fill"}, 22));

    // The pictures as a tray host would show them, on a dark bar, enlarged to be looked at.
    QImage strip(4 * 88, 88, QImage::Format_ARGB32);
    strip.fill(QColor(0x30, 0x30, 0x30));
    QPainter painter(&strip);
    const std::vector<MenuBar> bars{label.menuBar(),
                                    {"100%", "shield.lefthalf.filled"},
                                    {"2", "pause.circle.fill"},
                                    {"off", "shield.slash"}};
    for (std::size_t i = 0; i < bars.size(); ++i) {
        painter.drawPixmap(static_cast<int>(i) * 88 + 11, 11, 66, 66,
                           MenuBarIcon::picture(bars[i], Qt::white, 22, 3.0));
    }
    painter.end();
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(TOLLWARD_TEST_OUTPUT)));
    EXPECT_TRUE(strip.save(QStringLiteral(TOLLWARD_TEST_OUTPUT "/menu-bar-icons.png")));

    // The tray follows the engine.
    EngineTestAccess::setSuspended(*engine, {SuspendedApp("Sync", {4101}, 0, harness.clock.now())});
    EXPECT_EQ(tray.toolTip(), "Tollward\n1");
}

TEST(MenuBarLabelTests, TheAlertLeavesTheTitleByItselfWhenItsTimeIsUp) {
    EngineHarness harness;
    const auto engine = watchingHotspot().build(harness);
    MenuBarLabel label(*engine, harness.executor);
    QSignalSpy changes(&label, &MenuBarLabel::changed);
    const std::size_t engineTimers = harness.executor.timerCount();

    harness.advance(100);
    testing::raiseAlert(harness, *engine, "Sync", 2 * MiB);
    EXPECT_EQ(label.menuBar(), (MenuBar{"Sync 2.0 MB", "exclamationmark.shield.fill"}));
    EXPECT_EQ(label.toolTip(), "Tollward\nSync 2.0 MB");
    EXPECT_EQ(changes.count(), 1);

    harness.advance(29.5);
    EXPECT_EQ(label.menuBar().title, "Sync 2.0 MB");
    harness.advance(0.5);
    EXPECT_EQ(label.menuBar(), (MenuBar{"25%", "shield.lefthalf.filled.badge.checkmark"}));
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(harness.executor.timerCount(), engineTimers) << "no timer left behind";

    engine->markAlertsSeen();
    EXPECT_EQ(label.menuBar(), (MenuBar{"25%", "shield.lefthalf.filled"}));
}

TEST(MenuBarLabelTests, AGoneLabelLeavesNoTimer) {
    EngineHarness harness;
    const auto engine = watchingHotspot().build(harness);
    const std::size_t engineTimers = harness.executor.timerCount();
    {
        MenuBarLabel label(*engine, harness.executor);
        testing::raiseAlert(harness, *engine, "Sync", 2 * MiB);
        EXPECT_EQ(harness.executor.timerCount(), engineTimers + 1);
    }
    EXPECT_EQ(harness.executor.timerCount(), engineTimers);
    harness.advance(60);
}

}  // namespace
}  // namespace tollward
