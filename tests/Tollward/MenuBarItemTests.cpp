/*
 * Tests how MenuBarItem shows its panel: as a pop-up from the tray icon when a tray host runs, and
 * as the program's own window when none does. The fixture gives the item an engine from
 * EngineHarness, recording objects for panel actions, network settings and links, and a callback
 * that reads trayRuns, so a test makes a tray host appear by setting that flag. Tests emit the
 * tray's activated signal, trigger menu actions by their text or send spontaneous close events,
 * then check the panel's visibility and flags and the recorded quits and settings openings.
 */
#include "Tollward/MenuBarItem.hpp"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QSpontaneKeyEvent>
#include <QTimer>
#include <memory>

#include "TollwardUI/MenuBar/MenuBarPanel.hpp"
#include "tests/TollwardUI/MenuBar/PanelFixture.hpp"
#include "tests/support/EngineHarness.hpp"
#include "tests/support/qt/QtWait.hpp"

namespace tollward {
namespace {

using testing::EngineHarness;
using testing::RecordingNetworkSettings;
using testing::RecordingPanelActions;
using testing::RecordingUrlOpener;

// A desktop without a tray host until the test starts one.
class MenuBarItemTests : public ::testing::Test {
protected:
    // Members initialise in declaration order, so harness exists before makeEngine runs and engine
    // before item dereferences it. The lambda reads trayRuns on each call, so a later assignment
    // is seen by the item.
    MenuBarItemTests()
        : engine(harness.makeEngine()),
          item(*engine, harness.executor, recorded.actions(*engine), networkSettings, links,
               [this] { return trayRuns; }) {}

    // Lists the tray menu's entries in order, with each separator written as an em dash so an
    // expected list can show where it falls.
    [[nodiscard]] QStringList menuTexts() {
        QStringList texts;
        for (const QAction* action : item.tray().contextMenu()->actions()) {
            texts << (action->isSeparator() ? QStringLiteral("—") : action->text());
        }
        return texts;
    }
    // Triggers every action whose text matches exactly; a text matching none does nothing, so a
    // misspelt label only shows up through later expectations.
    void choose(const QString& text) {
        for (QAction* action : item.tray().contextMenu()->actions()) {
            if (action->text() == text) {
                action->trigger();
            }
        }
    }

    // As the title bar's close button: the window hides once it took the close.
    void closeByUser() {
        QCloseEvent close;
        // Marked spontaneous, the event looks as if the window system sent it rather than a
        // close() call.
        QSpontaneKeyEvent::setSpontaneous(&close);
        // Going through the application's notify lets application-wide event filters see the event
        // before the panel accepts or ignores it.
        qApp->notify(&item.panel(), &close);
        // An ignored close leaves the window up, as the window system would.
        if (close.isAccepted()) {
            item.panel().hide();
        }
    }

    bool trayRuns = false;
    EngineHarness harness;
    std::unique_ptr<TollwardEngine> engine;
    RecordingPanelActions recorded;
    RecordingNetworkSettings networkSettings;
    RecordingUrlOpener links;
    MenuBarItem item;
};

TEST_F(MenuBarItemTests, TheContextMenuOpensThePanelTheSettingsAndQuits) {
    EXPECT_EQ(menuTexts(), QStringList({"Open", "Settings\u2026", "—", "Quit"}));

    choose("Open");
    EXPECT_TRUE(item.panel().isVisible());
    choose("Settings\u2026");
    EXPECT_EQ(recorded.settingsOpened.size(), 1U);
    EXPECT_EQ(recorded.quits, 0);
    choose("Quit");
    EXPECT_EQ(recorded.quits, 1);
    // Hiding at the end leaves no visible panel for the next test.
    item.hide();
}

TEST_F(MenuBarItemTests, ALeftClickTogglesThePanelAndOtherClicksLeaveIt) {
    // Trigger is the left click. DoubleClick and MiddleClick change nothing, and a second Trigger
    // hides the panel again.
    Q_EMIT item.tray().activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(item.panel().isVisible());
    EXPECT_TRUE(item.panel().windowFlags().testFlag(Qt::Popup));
    Q_EMIT item.tray().activated(QSystemTrayIcon::DoubleClick);
    Q_EMIT item.tray().activated(QSystemTrayIcon::MiddleClick);
    EXPECT_TRUE(item.panel().isVisible());
    Q_EMIT item.tray().activated(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(item.panel().isVisible());
}

TEST_F(MenuBarItemTests, WithoutATrayThePanelIsTheProgramsWindow) {
    // With trayRuns false there is no tray host, so show() puts the item in windowed mode.
    item.show();
    ASSERT_TRUE(item.isWindowed());
    EXPECT_TRUE(item.panel().isVisible());
    EXPECT_EQ(item.panel().windowType(), Qt::Window);
    EXPECT_EQ(item.panel().windowTitle(), "Tollward");
    EXPECT_EQ(recorded.quits, 0);

    // The user closing it ends the program.
    closeByUser();
    // In windowed mode an accepted user close counts as a quit, taking the count from 0 to 1.
    EXPECT_EQ(recorded.quits, 1);
}

TEST_F(MenuBarItemTests, WithoutATrayTheWindowStaysWhereThePersonMovedIt) {
    item.show();
    const QPoint placed = item.panel().pos();
    // For example a panel placed at (100, 100) is moved to (70, 120).
    const QPoint moved = placed + QPoint(-30, 20);
    item.panel().move(moved);

    // As at every pass of the sampling.
    item.panel().content().rebuild();
    // Settling lets any queued re-placement run before the position is compared.
    testing::settle();
    EXPECT_EQ(item.panel().pos(), moved);
    item.hide();
}

TEST_F(MenuBarItemTests, ATrayHostThatStartedLaterTakesThePanelsWindowOver) {
    item.show();
    ASSERT_TRUE(item.isWindowed());
    // Nothing in the test notifies the item; only the callback's answer changes.
    trayRuns = true;

    closeByUser();
    // The item may leave windowed mode after the close returns, so the test waits for that before
    // checking that no quit was recorded.
    testing::waitForEvents([&] { return !item.isWindowed(); });
    EXPECT_EQ(recorded.quits, 0);
    EXPECT_FALSE(item.isWindowed());
    EXPECT_FALSE(item.panel().isVisible());

    // The icon brings it back as its pop-up, which closes without ending anything.
    Q_EMIT item.tray().activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(item.panel().isVisible());
    EXPECT_TRUE(item.panel().windowFlags().testFlag(Qt::Popup));
    closeByUser();
    EXPECT_FALSE(item.panel().isVisible());
    EXPECT_EQ(recorded.quits, 0);
}

TEST_F(MenuBarItemTests, WithoutATrayThePanelComesBackWhenTheWindowOpenedFromItCloses) {
    item.show();
    ASSERT_TRUE(item.panel().isVisible());
    QWidget settings;
    settings.setWindowTitle("Settings");
    // Starts true, so only the value recorded inside the timer can make the check below pass.
    bool backWhileSettingsShown = true;
    // The application announces a last window closed only while its event loop runs.
    QTimer::singleShot(0, [&] {
        // As the settings window's opener does.
        MenuBarPanel::dismiss();
        settings.show();
        // The 50 ms pause lets the dismissal and the settings window's appearance be processed
        // before the panel's visibility is sampled.
        QTimer::singleShot(50, [&] {
            backWhileSettingsShown = item.panel().isVisible();
            settings.close();
            testing::waitForEvents([&] { return item.panel().isVisible(); });
            // Ending the loop returns control to exec below, which ran the whole sequence.
            QCoreApplication::exit(0);
        });
    });
    QApplication::exec();
    EXPECT_FALSE(backWhileSettingsShown);
    EXPECT_TRUE(item.panel().isVisible());
    EXPECT_EQ(recorded.quits, 0);
    item.hide();
}

}  // namespace
}  // namespace tollward
