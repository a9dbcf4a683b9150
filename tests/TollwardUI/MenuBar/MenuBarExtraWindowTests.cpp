#include "TollwardUI/MenuBar/MenuBarExtraWindow.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "TollwardCore/Engine/TickInputs.hpp"
#include "TollwardUI/MenuBar/MenuBarLabel.hpp"
#include "TollwardUI/MenuBar/MenuBarPanel.hpp"
#include "TollwardUI/MenuBar/UsageRow.hpp"
#include "tests/TollwardUI/KeyboardStep.hpp"
#include "tests/TollwardUI/MenuBar/PanelFixture.hpp"
#include "tests/TollwardUI/SettingsWindowFixture.hpp"
#include "tests/support/EngineBuilder.hpp"
#include "tests/support/qt/TabKey.hpp"

namespace tollward {
namespace {

using testing::EngineBuilder;
using testing::MiB;

TEST(MenuBarExtraWindowPlacementTests, UnderTheAnchorAndKeptOnScreen) {
    const QRect screen(0, 0, 1920, 1050);
    const QSize panel(342, 600);
    struct Case {
        const char* name;
        QRect anchor;
        QSize size;
        QPoint at;
    };
    const std::vector<Case> cases{
        {"centred under a tray icon", {1000, 0, 24, 24}, panel, {840, 28}},
        {"kept off the right edge", {1890, 0, 24, 24}, panel, {1578, 28}},
        {"kept off the left edge", {4, 0, 24, 24}, panel, {0, 28}},
        {"above a tray at the bottom", {1000, 1026, 24, 24}, panel, {840, 422}},
        {"taller than the screen", {1000, 0, 24, 24}, {342, 2000}, {840, 0}},
        {"the pointer", {500, 300, 1, 1}, panel, {329, 305}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MenuBarExtraWindow::placement(c.anchor, c.size, screen), c.at) << c.name;
    }
    // A second screen to the right of the first.
    EXPECT_EQ(MenuBarExtraWindow::placement({3800, 0, 24, 24}, panel, {1920, 0, 1920, 1080}),
              QPoint(3498, 28));
}

class MenuBarExtraWindowTests : public ::testing::Test {
protected:
    void build(const EngineBuilder& builder) {
        engine = builder.build(harness);
        window = std::make_unique<MenuBarExtraWindow>(*engine, recorded.actions(*engine), network,
                                                      links);
    }

    [[nodiscard]] QRect screen() const {
        return QGuiApplication::primaryScreen()->availableGeometry();
    }

    // Opens the panel on the hotspot with Dropbox, Slack and Spotify listed in that order.
    void openOnThreeApps();
    // A pass in which each app's connection has moved so much since it opened.
    void pass(std::uint64_t dropbox, std::uint64_t slack, std::uint64_t spotify);
    // Presses the top row's left button and another off the rows, then lets both go there.
    void pressTwoButtons(QPoint offRows, Qt::MouseButton releasedFirst);

    testing::EngineHarness harness;
    std::unique_ptr<TollwardEngine> engine;
    testing::RecordingPanelActions recorded;
    testing::RecordingNetworkSettings network;
    testing::RecordingUrlOpener links;
    std::unique_ptr<MenuBarExtraWindow> window;
};

TEST_F(MenuBarExtraWindowTests, EveryAppearanceMarksTheAlertSeenAndTheDismissalFindsIt) {
    build(EngineBuilder()
              .running(true)
              .status(testing::hotspot())
              .settings(testing::settingsWithRule(60, MiB))
              .budget(testing::budgetOf(1000, 250)));
    MenuBarLabel label(*engine, harness.executor);
    testing::raiseAlert(harness, *engine, "Sync", 2 * MiB);
    harness.advance(40);
    EXPECT_EQ(label.menuBar().symbol, "shield.lefthalf.filled.badge.checkmark");

    const QRect tray(screen().center().x(), screen().top(), 24, 24);
    window->popUp(tray);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(label.menuBar().symbol, "shield.lefthalf.filled");
    EXPECT_EQ(window->windowType(), Qt::Popup);
    EXPECT_EQ(window->width(), MenuContent::width + 2);
    EXPECT_EQ(window->pos(), MenuBarExtraWindow::placement(tray, window->size(), screen()));
    EXPECT_TRUE(screen().contains(window->geometry()));

    EXPECT_EQ(MenuBarPanel::dismiss(), 1);
    EXPECT_FALSE(window->isVisible());

    // Each time it comes back (after the app's cool-down).
    harness.advance(300);
    testing::raiseAlert(harness, *engine, "Sync", 3 * MiB);
    harness.advance(40);
    EXPECT_EQ(label.menuBar().symbol, "shield.lefthalf.filled.badge.checkmark");
    window->popUp();
    EXPECT_EQ(label.menuBar().symbol, "shield.lefthalf.filled");
    window->close();
}

TEST_F(MenuBarExtraWindowTests, TheTrayClickTogglesAndTheHeightFollowsTheContent) {
    build(EngineBuilder().running(true).status(testing::hotspot()));
    window->toggle();
    ASSERT_TRUE(window->isVisible());
    const int shortHeight = window->height();
    window->toggle();
    EXPECT_FALSE(window->isVisible());
    window->toggle();
    EXPECT_FALSE(window->isVisible()) << "the click that closed it does not reopen it";
    QTest::qWait(400);
    window->toggle();
    EXPECT_TRUE(window->isVisible());

    std::vector<SuspendedApp> paused;
    for (int i = 0; i < 4; ++i) {
        paused.emplace_back("App " + std::to_string(i), std::vector<std::int32_t>{500 + i}, 0,
                            harness.clock.now());
    }
    EngineTestAccess::setSuspended(*engine, paused);
    testing::settle();
    EXPECT_GT(window->height(), shortHeight);
    EXPECT_TRUE(screen().contains(window->geometry()));

    // More than the screen holds: as tall as the screen, and the content scrolls.
    for (int i = 4; i < 80; ++i) {
        paused.emplace_back("App " + std::to_string(i), std::vector<std::int32_t>{500 + i}, 0,
                            harness.clock.now());
    }
    EngineTestAccess::setSuspended(*engine, paused);
    testing::settle();
    EXPECT_EQ(window->height(), screen().height());
    EXPECT_TRUE(screen().contains(window->geometry()));
    EXPECT_NE(testing::named<QAbstractButton>(window->content(), "Quit Tollward"), nullptr);
    window->close();
}

TEST_F(MenuBarExtraWindowTests, ARowThatGrowsInPlaceGrowsThePanel) {
    build(EngineBuilder().running(true).status(testing::homeWiFi()).idleTetherInterface("en7"));
    window->popUp();
    testing::settle();
    const int before = window->height();
    QTest::mouseClick(testing::named<QAbstractButton>(window->content(), "How to fix"),
                      Qt::LeftButton);
    testing::settle();
    EXPECT_GT(window->height(), before);
    window->close();
}

TEST_F(MenuBarExtraWindowTests, AClosedPanelCatchesUpAsItOpens) {
    build(EngineBuilder().running(true).status(testing::hotspot()));
    QSignalSpy rebuilds(&window->content(), &MenuContent::rebuilt);
    EngineTestAccess::setSuspended(*engine,
                                   {SuspendedApp("Backup", {501}, 0, harness.clock.now())});
    testing::settle();
    EXPECT_EQ(rebuilds.count(), 0) << "nothing is rebuilt off screen";
    window->popUp();
    EXPECT_EQ(rebuilds.count(), 1);
    EXPECT_TRUE(testing::showsText(window->content(), "Backup"));
    window->close();
}

// A sampling pass on the hotspot in which each app's one connection has moved `bytes` since it
// opened.
TickInputs passMoving(const std::vector<std::pair<std::string, std::uint64_t>>& apps) {
    TickInputs pass;
    pass.status = testing::hotspot();
    pass.sampled = true;
    pass.nettopCSV = "time,,interface,bytes_in,bytes_out,\n";
    std::int32_t pid = 52001;
    for (const auto& [app, bytes] : apps) {
        const std::string id = std::to_string(pid++);
        *pass.nettopCSV += "12:00:00.000000," + app + "." + id + ",,0,0,\n";
        *pass.nettopCSV += "12:00:00.000000,tcp4 172.20.10.2:" + id + "<->17.57.144.20:443,en5," +
                           std::to_string(bytes) + ",0,\n";
        pass.psOutput +=
            id + " 501 " + id + " /Applications/" + app + ".app/Contents/MacOS/" + app + "\n";
    }
    return pass;
}

// The usage rows top to bottom.
std::vector<UsageRow*> usageRows(QWidget& panel) {
    auto rows = panel.findChildren<UsageRow*>();
    std::sort(rows.begin(), rows.end(), [&panel](const UsageRow* a, const UsageRow* b) {
        return a->mapTo(&panel, QPoint()).y() < b->mapTo(&panel, QPoint()).y();
    });
    return {rows.begin(), rows.end()};
}

std::vector<std::string> appsTopToBottom(QWidget& panel) {
    std::vector<std::string> apps;
    for (const UsageRow* row : usageRows(panel)) {
        apps.push_back(row->app());
    }
    return apps;
}

void MenuBarExtraWindowTests::openOnThreeApps() {
    build(EngineBuilder()
              .running(true)
              .status(testing::hotspot())
              .settings(testing::settingsWithRule(60, 10 * MiB)));
    pass(0, 0, 0);
    pass(3 * MiB, 2 * MiB, 3 * MiB / 2);
    window->popUp();
    testing::settle();
    ASSERT_EQ(appsTopToBottom(*window), (std::vector<std::string>{"Dropbox", "Slack", "Spotify"}));
}

void MenuBarExtraWindowTests::pass(std::uint64_t dropbox, std::uint64_t slack,
                                   std::uint64_t spotify) {
    harness.advance(5);
    EngineTestAccess::apply(
        *engine, passMoving({{"Dropbox", dropbox}, {"Slack", slack}, {"Spotify", spotify}}));
    testing::settle();
}

// A slow click on a usage row may straddle a pass that reorders the rows: the row keeps its place
// until the button is let go, so the click lands on the row that was pressed; then the rows take
// their new order, and the hover shading follows the row under the pointer.
TEST_F(MenuBarExtraWindowTests, AHeldPressOnAUsageRowActsWhenAPassReordersTheRows) {
    openOnThreeApps();
    const auto toggleOf = [this](std::size_t index) {
        return usageRows(*window)[index]->toggleButton();
    };
    QAbstractButton* pressed = toggleOf(0);
    const QPoint at = pressed->mapTo(window.get(), pressed->rect().center());
    QCursor::setPos(window->mapToGlobal(at));
    testing::settle();
    ASSERT_TRUE(pressed->underMouse());

    QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, at);
    pass(3 * MiB, 2 * MiB, 11 * MiB / 2);
    EXPECT_EQ(appsTopToBottom(*window), (std::vector<std::string>{"Dropbox", "Slack", "Spotify"}))
        << "held in place";
    EXPECT_TRUE(testing::showsText(window->content(), "5.5 MB")) << "the numbers follow the pass";
    testing::savePicture(*window, QStringLiteral("menu-panel-held-press"));
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, at);
    testing::settle();
    EXPECT_EQ(window->content().expandedApp(), "Dropbox");
    EXPECT_EQ(appsTopToBottom(*window), (std::vector<std::string>{"Spotify", "Dropbox", "Slack"}));
    EXPECT_TRUE(toggleOf(0)->underMouse()) << "Spotify came under the pointer";
    EXPECT_FALSE(pressed->underMouse());
    testing::savePicture(*window, QStringLiteral("menu-panel-held-press-released"));

    // Without a press the rows move at once, and the hover shading moves with the pointer.
    QAbstractButton* hovered = toggleOf(0);
    pass(3 * MiB, 8 * MiB, 11 * MiB / 2);
    EXPECT_EQ(appsTopToBottom(*window), (std::vector<std::string>{"Slack", "Spotify", "Dropbox"}));
    EXPECT_TRUE(toggleOf(0)->underMouse()) << "Slack came under the pointer";
    EXPECT_FALSE(hovered->underMouse());

    // A press the panel's closing cut short holds nothing back.
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, at);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    ASSERT_FALSE(window->isVisible());
    // The button is let go with the panel closed: the list hears nothing of it.
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, at);
    pass(9 * MiB, 8 * MiB, 11 * MiB / 2);
    window->popUp();
    testing::settle();
    EXPECT_EQ(appsTopToBottom(*window), (std::vector<std::string>{"Dropbox", "Slack", "Spotify"}));
    window->close();
}

// The centre of the label showing `text`, in the panel.
QPoint centreOfLabel(QWidget& panel, const QString& text) {
    for (const QLabel* label : panel.findChildren<QLabel*>()) {
        if (label->isVisible() && label->text() == text) {
            return label->mapTo(&panel, label->rect().center());
        }
    }
    ADD_FAILURE() << "no label shows " << text.toStdString();
    return {};
}

// A left press on the top usage row, a pass that reorders the rows, then a right press at
// `offRows` and both buttons let go there, `releasedFirst` first: no row hears a release, yet the
// hold ends with the last button, and the rows take their new order.
void MenuBarExtraWindowTests::pressTwoButtons(QPoint offRows, Qt::MouseButton releasedFirst) {
    QAbstractButton* pressed = usageRows(*window)[0]->toggleButton();
    const QPoint onRow = pressed->mapTo(window.get(), pressed->rect().center());
    QWindow* handle = window->windowHandle();
    QCursor::setPos(window->mapToGlobal(onRow));
    testing::settle();
    QTest::mousePress(handle, Qt::LeftButton, {}, onRow);
    pass(3 * MiB, 2 * MiB, 11 * MiB / 2);
    ASSERT_EQ(appsTopToBottom(*window), (std::vector<std::string>{"Dropbox", "Slack", "Spotify"}))
        << "held in place";
    QCursor::setPos(window->mapToGlobal(offRows));
    testing::settle();
    QTest::mousePress(handle, Qt::RightButton, {}, offRows);
    QTest::mouseRelease(handle, releasedFirst, {}, offRows);
    testing::settle();
    EXPECT_EQ(appsTopToBottom(*window), (std::vector<std::string>{"Dropbox", "Slack", "Spotify"}))
        << "a button is still held";
    QTest::mouseRelease(handle, releasedFirst == Qt::LeftButton ? Qt::RightButton : Qt::LeftButton,
                        {}, offRows);
    testing::settle();
    EXPECT_EQ(appsTopToBottom(*window), (std::vector<std::string>{"Spotify", "Dropbox", "Slack"}));
    EXPECT_EQ(window->content().expandedApp(), std::nullopt) << "the row was not clicked";
}

TEST_F(MenuBarExtraWindowTests, ATwoButtonPressLetGoOnThePanelsTitleLetsTheRowsReorder) {
    openOnThreeApps();
    const QString title = testing::textsTopToBottom(window->content()).front();
    pressTwoButtons(centreOfLabel(*window, title), Qt::LeftButton);
    testing::savePicture(*window, QStringLiteral("menu-panel-two-button-press"));
    // The next pass too, and a new app shows.
    harness.advance(5);
    EngineTestAccess::apply(*engine, passMoving({{"Dropbox", 3 * MiB},
                                                 {"Slack", 8 * MiB},
                                                 {"Spotify", 11 * MiB / 2},
                                                 {"Zoom", 1 * MiB}}));
    testing::settle();
    EXPECT_EQ(appsTopToBottom(*window),
              (std::vector<std::string>{"Slack", "Spotify", "Dropbox", "Zoom"}));
    window->close();
}

TEST_F(MenuBarExtraWindowTests, ATwoButtonPressLetGoOnTheListsHeadingLetsTheRowsReorder) {
    openOnThreeApps();
    pressTwoButtons(centreOfLabel(*window, "Last 1min"), Qt::RightButton);
    pass(9 * MiB, 2 * MiB, 11 * MiB / 2);
    EXPECT_EQ(appsTopToBottom(*window), (std::vector<std::string>{"Dropbox", "Spotify", "Slack"}));
    window->close();
}

// The list, then the panel around it, is laid out again over a few turns of the event loop.
void settleLayout() {
    testing::settle();
    testing::settle();
}

// A person's double click: the panel has been laid out again after the first click when the
// second press comes, within the double-click time.
void doubleClick(QWindow* handle, QPoint at) {
    QTest::mouseClick(handle, Qt::LeftButton, {}, at);
    settleLayout();
    QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
    QTest::mouseClick(handle, Qt::LeftButton, {}, at);
}

// A click that collapses the row under a resting pointer, or a double click on it, leaves the
// hover shading on that row once the panel has been laid out again around it.
TEST_F(MenuBarExtraWindowTests, AClickThatCollapsesARowKeepsTheHoverOnTheRowUnderThePointer) {
    openOnThreeApps();
    struct Case {
        const char* name;
        std::size_t row;
        bool expandedFirst;
        bool doubleClicked;
        bool expandedAfter;
        QString picture;  // none: empty
    };
    const std::vector<Case> cases{
        {"a click collapsing the top row", 0, true, false, false,
         "menu-panel-collapsed-under-pointer"},
        {"a click collapsing the last row", 2, true, false, false, {}},
        // A double click is one click.
        {"a double click on an expanded row", 1, true, true, false,
         "menu-panel-double-click-under-pointer"},
        {"a double click on a collapsed row", 1, false, true, true, {}},
    };
    QWindow* handle = window->windowHandle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // From elsewhere in the panel, so that Qt sees the pointer arrive.
        QCursor::setPos(window->mapToGlobal(QPoint(4, 4)));
        testing::settle();
        UsageRow* row = usageRows(*window)[c.row];
        QAbstractButton* line = row->toggleButton();
        const QPoint at = line->mapTo(window.get(), line->rect().center());
        QCursor::setPos(window->mapToGlobal(at));
        testing::settle();
        if (c.expandedFirst) {
            QTest::mouseClick(handle, Qt::LeftButton, {}, at);
            settleLayout();
            ASSERT_EQ(window->content().expandedApp(), row->app());
        }
        ASSERT_TRUE(line->underMouse());

        if (c.doubleClicked) {
            doubleClick(handle, at);
        } else {
            QTest::mouseClick(handle, Qt::LeftButton, {}, at);
        }
        settleLayout();
        EXPECT_EQ(window->content().expandedApp().has_value(), c.expandedAfter);
        ASSERT_EQ(QApplication::widgetAt(window->mapToGlobal(at)), line);
        for (const UsageRow* shown : usageRows(*window)) {
            EXPECT_EQ(shown->toggleButton()->underMouse(), shown == row) << shown->app();
        }
        if (!c.picture.isEmpty()) {
            testing::savePicture(*window, c.picture);
        }
        if (c.expandedAfter) {
            line->click();
            settleLayout();
        }
    }
    window->close();
}

// The apps whose main line shows the hover (or press) shading, as drawn: its middle, blank in
// every row, is not the window's colour.
std::vector<std::string> shadedApps(QWidget& panel) {
    std::vector<std::string> apps;
    for (const UsageRow* row : usageRows(panel)) {
        QAbstractButton* line = row->toggleButton();
        const QImage drawn = line->grab().toImage();
        if (drawn.pixelColor(drawn.rect().center()) != line->palette().color(QPalette::Window)) {
            apps.push_back(row->app());
        }
    }
    return apps;
}

// The centre of the main line of the usage row at `index`, in the panel.
QPoint onRow(QWidget& panel, std::size_t index) {
    const QAbstractButton* line = usageRows(panel)[index]->toggleButton();
    return line->mapTo(&panel, line->rect().center());
}

// A left press on the usage row at `index`, then a right press at `letGo` and both let go there.
void pressTwoButtonsFrom(QWidget& panel, std::size_t index, QPoint letGo) {
    QWindow* handle = panel.windowHandle();
    const QPoint pressed = onRow(panel, index);
    QCursor::setPos(panel.mapToGlobal(pressed));
    testing::settle();
    QTest::mousePress(handle, Qt::LeftButton, {}, pressed);
    QCursor::setPos(panel.mapToGlobal(letGo));
    testing::settle();
    QTest::mousePress(handle, Qt::RightButton, {}, letGo);
    QTest::mouseRelease(handle, Qt::RightButton, {}, letGo);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, letGo);
    testing::settle();
}

// A left press on a usage row and a right press elsewhere, both let go there: Qt tells neither
// the pressed row that the pointer left it nor a row they were let go on that the pointer is on
// it. Whatever the passes do next, and however often it happens, the row under the pointer
// alone is shaded.
TEST_F(MenuBarExtraWindowTests, ATwoButtonPressLeavesNoStaleHoverOnTheUsageRows) {
    openOnThreeApps();
    const QPoint onTitle =
        centreOfLabel(*window, testing::textsTopToBottom(window->content()).front());
    const std::vector<std::string> none;
    pressTwoButtons(onTitle, Qt::LeftButton);
    EXPECT_EQ(shadedApps(*window), none) << "at once";
    testing::savePicture(*window, QStringLiteral("menu-panel-two-button-press-on-title"));

    // Again from the other rows, each time followed by a pass that moves them.
    std::uint64_t slack = 2 * MiB;
    for (std::size_t index : {1U, 2U}) {
        SCOPED_TRACE(index);
        pressTwoButtonsFrom(*window, index, onTitle);
        EXPECT_EQ(shadedApps(*window), none) << "let go";
        slack += 4 * MiB;
        pass(9 * MiB, slack, 11 * MiB / 2);
        EXPECT_EQ(shadedApps(*window), none) << "after the pass";
    }
    ASSERT_EQ(appsTopToBottom(*window), (std::vector<std::string>{"Slack", "Dropbox", "Spotify"}));
    QCursor::setPos(window->mapToGlobal(QPoint(-20, -20)));
    testing::settle();
    EXPECT_EQ(shadedApps(*window), none) << "off the panel";

    QCursor::setPos(window->mapToGlobal(onRow(*window, 2)));
    testing::settle();
    EXPECT_EQ(shadedApps(*window), (std::vector<std::string>{"Spotify"}));
    testing::savePicture(*window, QStringLiteral("menu-panel-two-button-press-then-on-a-row"));

    // Let go on another row, which then moves away from under the pointer.
    pressTwoButtonsFrom(*window, 0, onRow(*window, 1));
    EXPECT_EQ(shadedApps(*window), (std::vector<std::string>{"Dropbox"}));
    pass(20 * MiB, slack, 11 * MiB / 2);
    ASSERT_EQ(appsTopToBottom(*window), (std::vector<std::string>{"Dropbox", "Slack", "Spotify"}));
    EXPECT_EQ(shadedApps(*window), (std::vector<std::string>{"Slack"}));
    window->close();
}

// With the keyboard alone, the focus stays on an app's row as passes reorder the rows, and Tab
// goes on down the rows in their new order.
TEST_F(MenuBarExtraWindowTests, TheKeyboardStaysOnAUsageRowAsTheRowsReorder) {
    openOnThreeApps();
    testing::tabTo(*window, testing::named<QAbstractButton>(*window, "Explain Spotify"));
    pass(3 * MiB, 2 * MiB, 11 * MiB / 2);
    ASSERT_EQ(appsTopToBottom(*window), (std::vector<std::string>{"Spotify", "Dropbox", "Slack"}));
    EXPECT_EQ(testing::focusedName(), "Explain Spotify");
    testing::pressTab(*window);
    EXPECT_EQ(testing::focusedName(), "Explain Dropbox");

    pass(3 * MiB, 8 * MiB, 11 * MiB / 2);
    ASSERT_EQ(appsTopToBottom(*window), (std::vector<std::string>{"Slack", "Spotify", "Dropbox"}));
    EXPECT_EQ(testing::focusedName(), "Explain Dropbox");
    testing::pressTab(*window);
    EXPECT_EQ(testing::focusedName(), "Open settings") << "past the list";
    window->close();
}

// With the keyboard alone, paused apps resumed one after another: the focus goes to the "Resume"
// of the app that takes the resumed one's place, of the one before when it was the last, and on
// past the list once none is paused; Tab goes on from there.
TEST_F(MenuBarExtraWindowTests, TheKeyboardStaysInThePausedListAsAppsResume) {
    const Date now = harness.clock.now();
    build(EngineBuilder()
              .running(true)
              .status(testing::hotspot())
              .suspended({SuspendedApp("Backup", {501}, 0, now),
                          SuspendedApp("Sync", {502}, 0, now.adding(1)),
                          SuspendedApp("Zoom", {503}, 0, now.adding(2))}));
    window->popUp();
    testing::settle();
    testing::take(*window, {"Resume Sync", Qt::Key_Space, "Resume Zoom", "Open settings"},
                  "menu-panel-focus-after-resume");
    testing::take(*window, {"Resume Zoom", Qt::Key_Space, "Resume Backup", "Open settings"});
    testing::take(*window, {"Resume Backup", Qt::Key_Space, "Open settings", "Quit Tollward"});
    EXPECT_TRUE(engine->suspended().empty());
    window->close();
}

TEST_F(MenuBarExtraWindowTests, EscapeClosesThePanel) {
    build(EngineBuilder());
    window->popUp();
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
}

}  // namespace
}  // namespace tollward
