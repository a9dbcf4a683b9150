/*
 * Tests the menu-bar presentation at three levels. MenuBarLabelModel picks a title and symbol from
 * the engine state, a short title fit to paint on the icon, and a tooltip. MenuBarIcon draws the
 * pictures, which must show up on dark and light trays, carry a visible badge, and paint a title
 * pill only for a short title. MenuBarLabel follows the engine and pushes its state to a
 * QSystemTrayIcon. An alert's title lasts 30 seconds on an executor timer, which must not outlive
 * the alert's time or the label.
 */
#include "TollwardUI/MenuBar/MenuBarLabel.hpp"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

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
    // The base state each case starts from: running on a hotspot with a 60-second rule at 1 MiB
    // and 250 of a 1000 plan used.
    EngineBuilder builder;
    builder.running(true)
        .status(testing::hotspot())
        .settings(testing::settingsWithRule(60, MiB))
        .budget(testing::budgetOf(1000, 250));
    return builder;
}

TEST(MenuBarLabelTests, TitleAndSymbolForTheEngineState) {
    // One paused app, used to check that the paused count takes over the title.
    const std::vector<SuspendedApp> onePaused{
        SuspendedApp("Sync", {4101}, 0, EngineHarness::defaultStart)};
    TollwardSettings everyNetwork = testing::settingsWithRule(60, MiB);
    // With meteredOnly off, the budget percentage shows even on home Wi-Fi.
    everyNetwork.meteredOnly = false;
    struct Case {
        const char* name;
        std::function<void(EngineBuilder&)> state;
        // An age of 0 raises the alert and reads at once; nullopt raises none.
        std::optional<double> alertAge;  // seconds since the alert, if one was raised
        MenuBar shown;
    };
    // 250/1000 gives "25%", 0 gives "0%", and 1500 is held to "100%". A plan of 0 gives "0%". Home
    // Wi-Fi gives an empty title with "shield", or "cable.connector" with an idle tether. One
    // paused app shows "1" even over a fresh alert. An alert shows the app and size until it is 30
    // s old. After that the percentage returns with the checkmark badge, because the alert was
    // never seen.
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
        // A new harness and engine for each case, so no alert or state carries from one case to
        // the next.
        EngineHarness harness;
        EngineBuilder builder = watchingHotspot();
        c.state(builder);
        const auto engine = builder.build(harness);
        if (c.alertAge) {
            // The alert is raised first, then the clock moves on by its age before the model is
            // read.
            testing::raiseAlert(harness, *engine, "Sync", 2 * MiB);
            harness.advance(*c.alertAge);
        }
        EXPECT_EQ(MenuBarLabelModel::menuBar(*engine, harness.clock.now()), c.shown) << c.name;
    }
    // With no budget there is no fraction.
    EXPECT_EQ(MenuBarLabelModel::budgetFraction(std::nullopt), std::nullopt);
}

TEST(MenuBarLabelTests, OnlyAPercentageOrACountIsPaintedOnTheIcon) {
    // Only a percentage or a bare count is kept. A lone "%", a "%" inside the digits, a dash,
    // words or an empty title give nullopt, and no pill is painted.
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
    // The tooltip is the app name, plus a newline and the title only when the title is not empty.
    EXPECT_EQ(MenuBarLabelModel::toolTip({"25%", "shield"}), "Tollward\n25%");
    EXPECT_EQ(MenuBarLabelModel::toolTip({"", "shield"}), "Tollward");
}

// Whether the lower half of the picture differs from the symbol's without a title.
bool pillPainted(const MenuBar& bar, int size) {
    // The same symbol with and without the title. Only the lower half is compared, since that is
    // where the pill would be drawn.
    const QImage withTitle = MenuBarIcon::picture(bar, Qt::white, size).toImage();
    const QImage bare = MenuBarIcon::picture({"", bar.symbol}, Qt::white, size).toImage();
    for (int y = size / 2; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (withTitle.pixel(x, y) != bare.pixel(x, y)) {
                return true;
            }
        }
    }
    return false;
}

// The picture laid on a tray of the colour, as the tray host shows it.
QImage onTray(const QPixmap& picture, const QColor& tray) {
    // Paints the picture over a solid tray colour, so its transparent pixels take the tray's
    // colour.
    QImage shown(picture.size(), QImage::Format_ARGB32);
    shown.fill(tray);
    QPainter painter(&shown);
    painter.drawPixmap(0, 0, picture);
    return shown;
}

// How many pixels of the rectangle are at least half the grey scale away from the colour.
int pixelsStandingOut(const QImage& image, const QColor& from, const QRect& where) {
    // Half the 0–255 grey scale; a pixel counts only if its grey differs from the tray's by 128 or
    // more.
    constexpr int half = 128;
    int count = 0;
    for (int y = where.top(); y <= where.bottom(); ++y) {
        for (int x = where.left(); x <= where.right(); ++x) {
            count += std::abs(qGray(image.pixel(x, y)) - qGray(from.rgb())) >= half ? 1 : 0;
        }
    }
    return count;
}

// The icon takes the palette's text colour, which says nothing of the tray's: black on a dark
// tray, white on a light one must read as well as the other way round.
TEST(MenuBarLabelTests, TheTrayIconReadsOnLightAndDarkTrays) {
    // Each of the 4 bars is drawn in black and in white on a near-black and a near-white tray, 16
    // pictures in all. Each needs at least 25 of its 484 pixels to stand out from the tray.
    constexpr int size = 22;
    const QRect whole(0, 0, size, size);
    const std::vector<MenuBar> bars{{"", "shield"},
                                    {"25%", "shield.lefthalf.filled"},
                                    {"25%", "shield.lefthalf.filled.badge.checkmark"},
                                    {"Sync 2.0 MB", "exclamationmark.shield.fill"}};
    for (const QColor& colour : {QColor(Qt::black), QColor(Qt::white)}) {
        for (const QColor& tray : {QColor(0x1e, 0x1e, 0x1e), QColor(0xf2, 0xf2, 0xf2)}) {
            for (const MenuBar& bar : bars) {
                const QImage shown = onTray(MenuBarIcon::picture(bar, colour, size), tray);
                EXPECT_GE(pixelsStandingOut(shown, tray, whole), 25)
                    << bar.symbol << " in " << colour.name().toStdString() << " on "
                    << tray.name().toStdString();
            }
        }
    }
}

// The badge sits in the top-right quarter, 11 × 11 = 121 pixels, so 60 differing pixels is about
// half of it.
TEST(MenuBarLabelTests, TheUnreadBadgeIsLargeEnoughToMakeOut) {
    constexpr int size = 22;
    const QImage plain =
        MenuBarIcon::picture({"25%", "shield.lefthalf.filled"}, Qt::black, size).toImage();
    const QImage badged =
        MenuBarIcon::picture({"25%", "shield.lefthalf.filled.badge.checkmark"}, Qt::black, size)
            .toImage();
    // The badge's own pixels: where the two pictures differ.
    int differing = 0;
    int light = 0;
    for (int y = 0; y < size / 2; ++y) {
        for (int x = size / 2; x < size; ++x) {
            if (badged.pixel(x, y) != plain.pixel(x, y)) {
                ++differing;
                // The bool adds 0 or 1. The icon is drawn in black, so opaque pixels brighter than
                // mid grey can only come from the badge's other colour.
                light += qAlpha(badged.pixel(x, y)) > 128 && qGray(badged.pixel(x, y)) > 128;
            }
        }
    }
    EXPECT_GE(differing, 60) << "about half the top right quarter";
    EXPECT_GE(light, 12) << "a check mark and outline in the other colour";
}

TEST(MenuBarLabelTests, TheTrayIconShowsTheSymbolTheShortTitleAndTheTitleAsItsTooltip) {
    EngineHarness harness;
    const auto engine = watchingHotspot().build(harness);
    MenuBarLabel label(*engine, harness.executor);
    QSystemTrayIcon tray;
    // Attaching sets the tray's tooltip and icon from the label's current state at once.
    label.attach(tray);
    EXPECT_EQ(tray.toolTip(), "Tollward\n25%");
    EXPECT_FALSE(tray.icon().isNull());
    // "25%" is a short title, so a pill is painted; the alert's "Sync 2.0 MB" is not, so its lower
    // half matches the bare symbol.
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
    // The output folder is made first, so the save does not fail on a missing directory.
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
    // The timers the engine itself holds, so any extra one counted later belongs to the label.
    const std::size_t engineTimers = harness.executor.timerCount();

    // The alert is raised at t = 100, so its 30 s end at t = 130.
    harness.advance(100);
    testing::raiseAlert(harness, *engine, "Sync", 2 * MiB);
    EXPECT_EQ(label.menuBar(), (MenuBar{"Sync 2.0 MB", "exclamationmark.shield.fill"}));
    EXPECT_EQ(label.toolTip(), "Tollward\nSync 2.0 MB");
    EXPECT_EQ(changes.count(), 1);

    // 29.5 s after the alert the title is still the alert's; half a second more reaches 30 s and
    // it goes.
    harness.advance(29.5);
    EXPECT_EQ(label.menuBar().title, "Sync 2.0 MB");
    harness.advance(0.5);
    EXPECT_EQ(label.menuBar(), (MenuBar{"25%", "shield.lefthalf.filled.badge.checkmark"}));
    // One change for the alert and one for its end, with the label's timer gone once it has fired.
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(harness.executor.timerCount(), engineTimers) << "no timer left behind";

    // Marking the alerts seen drops the checkmark badge and keeps the percentage.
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
        // The label's alert timer is the one timer added on top of the engine's own.
        EXPECT_EQ(harness.executor.timerCount(), engineTimers + 1);
    }
    // Destroying the label removes its pending timer before it fires.
    EXPECT_EQ(harness.executor.timerCount(), engineTimers);
    // The clock then passes the 30 s mark with the label gone.
    harness.advance(60);
}

}  // namespace
}  // namespace tollward
