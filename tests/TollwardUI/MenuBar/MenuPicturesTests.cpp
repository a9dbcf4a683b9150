/*
 * Renders MenuBarExtraWindow in states a user commonly meets and saves each as a named picture for
 * people to look at, with no assertions on content. open() builds a fresh engine and window, pops
 * the window up under a 24×24 anchor at the top centre of the primary screen's available area, and
 * settles. picture() saves the window and then closes it. A test may call open() again to draw a
 * second state.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <memory>

#include "TollwardUI/MenuBar/MenuBarExtraWindow.hpp"
#include "tests/TollwardUI/MenuBar/PanelFixture.hpp"
#include "tests/TollwardUI/SettingsWindowFixture.hpp"
#include "tests/support/EngineBuilder.hpp"
#include "tests/support/ScriptedManifestFetcher.hpp"

namespace tollward {
namespace {

using testing::EngineBuilder;
using testing::MiB;

// The panel in the states a user meets most, drawn to be looked at.
class MenuPicturesTests : public ::testing::Test {
protected:
    MenuPicturesTests() { testing::nameInterfaces(harness); }

    // The old window is destroyed first because it refers to the old engine that build() replaces.
    void open(const EngineBuilder& builder) {
        window.reset();
        engine = builder.build(harness);
        window = std::make_unique<MenuBarExtraWindow>(*engine, recorded.actions(*engine), network,
                                                      links);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        window->popUp(QRect(screen.center().x(), screen.top(), 24, 24));
        testing::settle();
    }

    void picture(const QString& name) {
        testing::savePicture(*window, name);
        window->close();
    }

    testing::ScopedLocale english{QLocale(QLocale::English, QLocale::UnitedStates)};
    testing::EngineHarness harness;
    std::unique_ptr<TollwardEngine> engine;
    testing::RecordingPanelActions recorded;
    testing::RecordingNetworkSettings network;
    testing::RecordingUrlOpener links;
    // Declared last, so it is destroyed before the engine and the recorders it uses.
    std::unique_ptr<MenuBarExtraWindow> window;
};

TEST_F(MenuPicturesTests, Idle) {
    open(EngineBuilder().running(true).status(testing::homeWiFi()));
    picture(QStringLiteral("menu-panel-idle"));
}

// Fills most sections in one picture: a second profile, a chronic app, an enforcement record, a
// paused app, a snoozed app and one expanded row. A very long app name is included so the picture
// shows how a row lays it out.
TEST_F(MenuPicturesTests, WatchingAHotspot) {
    const Date now = harness.clock.now();
    TollwardSettings settings = testing::settingsWithRule(60, 10 * MiB);
    settings.profiles.push_back(PlanProfile::makeAdditional("Travel SIM"));
    LivenessStats liveness;
    liveness.totalTollwardedSeconds = 26 * 3600;
    liveness.triggerCount = 3;
    liveness.recentPeaks = {{"Dropbox", 14 * MiB, "1min", now.adding(-3600)}};
    EnforcementHistory history;
    history.record("Dropbox", 11 * MiB, now.adding(-1800), EnforcementAction::suspend, "1min",
                   false, EnforcementHistory::Kind::enforced);
    open(EngineBuilder()
             .running(true)
             .status(testing::hotspot())
             .settings(settings)
             .budget(testing::budgetOf(3 * 1024, 2200))
             .usage({{"Dropbox", 12 * MiB, {401}},
                     {"Safari", 7 * MiB, {402}},
                     {"com.apple.WebKit.Networking-with-a-very-long-helper-name", 3 * MiB, {403}},
                     {"Slack", 2 * MiB, {404}},
                     {"mDNSResponder", MiB / 2, {405}}})
             .chronic({"Safari"})
             .enforcementHistory(history)
             .suspended({SuspendedApp("Backup Agent", {501}, 9 * MiB, now.adding(-600))})
             .liveness(liveness));
    // Slack is snoozed and Dropbox expanded after opening, since both act on the live engine and
    // panel rather than on builder input.
    engine->snooze("Slack", 15.0);
    testing::settle();
    QTest::mouseClick(testing::named<QAbstractButton>(window->content(), "Explain Dropbox"),
                      Qt::LeftButton);
    testing::settle();
    picture(QStringLiteral("menu-panel-hotspot"));
}

// Draws two pictures in one test: first the tether hint with the update-consent notice, then a
// stopped engine with an available update. open() replaces the window in between.
TEST_F(MenuPicturesTests, TetherHintAndUpdates) {
    open(EngineBuilder()
             .running(true)
             .status(testing::homeWiFi())
             .idleTetherInterface("en7")
             .updateCheck(UpdateCheckContext{
                 UpdateChecker(std::make_shared<testing::ScriptedManifestFetcher>(),
                               "https://tollward.example/tollward/appcast/1.0.json"),
                 "1.0", "6.1.0"}));
    picture(QStringLiteral("menu-panel-tether-and-consent"));

    open(EngineBuilder().running(false).availableUpdate(
        {"2.4.1", "https://tollward.example/download"}));
    picture(QStringLiteral("menu-panel-stopped-with-update"));
}

}  // namespace
}  // namespace tollward
