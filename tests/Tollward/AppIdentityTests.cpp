/*
 * Checks that after AppIdentity::apply every window the program puts on screen carries a window
 * icon that renders at each size in MenuBarIcon::applicationSizes. The test opens, in turn,
 * onboarding, settings with a confirmation box, the about and apps tabs, a picker, a detail sheet,
 * the menu bar panel and a toast. It calls expectIcons twice to collect the names of visible
 * windows, checks that each expected class was seen, and then tears every window down.
 */
#include "Tollward/AppIdentity.hpp"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <memory>

#include "Tollward/MenuBarItem.hpp"
#include "TollwardUI/AppDetail/AppPolicyEditor.hpp"
#include "TollwardUI/AppDetail/DetailSheet.hpp"
#include "TollwardUI/MenuBar/MenuBarIcon.hpp"
#include "TollwardUI/Settings/OnboardingWindow.hpp"
#include "TollwardUI/Settings/PlanTab.hpp"
#include "TollwardUI/Settings/SettingsView.hpp"
#include "TollwardUI/Settings/SettingsWindowOpener.hpp"
#include "TollwardUI/Toasts/ToastPresenter.hpp"
#include "tests/TollwardUI/MenuBar/PanelFixture.hpp"
#include "tests/TollwardUI/SettingsWindowFixture.hpp"
#include "tests/support/EngineBuilder.hpp"
#include "tests/support/EngineHarness.hpp"

namespace tollward {
namespace {

using testing::EngineHarness;

// The application as the program names it, for one test.
class ScopedIdentity {
public:
    ScopedIdentity() { AppIdentity::apply(); }
    // Clears the icon and desktop file name that apply set, so later tests in the process start
    // without them.
    ~ScopedIdentity() {
        QApplication::setWindowIcon(QIcon());
        QGuiApplication::setDesktopFileName(QString());
    }
    ScopedIdentity(const ScopedIdentity&) = delete;
    ScopedIdentity& operator=(const ScopedIdentity&) = delete;
};

// Every window on screen carries the program's icon at each of its sizes; their names are
// added to `shown`.
void expectIcons(QStringList& shown) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible()) {
            continue;
        }
        const QString name = window->metaObject()->className() + QStringLiteral(" \"") +
                             window->windowTitle() + QLatin1Char('"');
        shown << name;
        const QIcon icon = window->windowIcon();
        // A failed ASSERT here ends only this call of expectIcons, not the whole test.
        ASSERT_FALSE(icon.isNull()) << name.toStdString();
        for (const int size : MenuBarIcon::applicationSizes) {
            // Each size must come back as a pixmap of exactly size by size pixels.
            EXPECT_EQ(icon.pixmap(size).size(), QSize(size, size)) << name.toStdString();
        }
    }
}

void press(const QWidget& root, const QString& accessibleName) {
    auto* button = testing::named<QAbstractButton>(root, accessibleName);
    ASSERT_NE(button, nullptr);
    button->click();
    // Each press is followed by settle before the caller inspects any window.
    testing::settle();
}

// Taskbars, Alt+Tab and the about page show the window's icon: every window the program opens
// carries the program's, at each size a desktop asks for.
TEST(AppIdentityTests, EveryWindowOfTheProgramCarriesItsIcon) {
    const ScopedIdentity identity;
    EXPECT_EQ(QGuiApplication::desktopFileName(), "com.velnor.tollward");

    EngineHarness firstRun;
    const auto fresh = firstRun.makeEngine();
    // The onboarding window runs on its own fresh engine and stays open through both passes of
    // expectIcons.
    OnboardingWindow::present(*fresh, [] {});

    // A rule of the user's own, which re-deriving the limits asks before replacing.
    TollwardSettings edited;
    auto rules = edited.rules();
    rules.push_back({"0D4C6C2B-6A0E-4A3B-9E52-1D1E4B1C9F01", 300, 40 * testing::MiB,
                     ActionLevel::enforce, true});
    edited.setRules(rules);
    EngineHarness harness;
    const auto engine = testing::EngineBuilder().settings(edited).build(harness);
    testing::RecordingUrlOpener links;
    SettingsWindowOpener::useLinks(links);
    SettingsWindowOpener::open(*engine, SettingsTab::plan);
    testing::settle();
    SettingsView& settings = *SettingsWindowOpener::window();
    press(*settings.planTab(), "Re-derive limits from plan");
    QStringList shown;
    expectIcons(shown);
    // The confirmation is still open during the first expectIcons, so its message box is among the
    // checked windows; reject then closes it.
    ASSERT_NE(settings.planTab()->confirmation(), nullptr);
    EXPECT_TRUE(shown.join(' ').contains(QLatin1String("QMessageBox")));
    settings.planTab()->confirmation()->reject();
    // The about page shows the program's icon.
    SettingsWindowOpener::open(*engine, SettingsTab::about);
    testing::settle();
    testing::savePicture(settings, "settings-about-with-icon");
    SettingsWindowOpener::open(*engine, SettingsTab::apps);
    testing::settle();
    press(*settings.appsTab(), "Add an app to the policy list");
    engine->setDetailApp("Dropbox");
    testing::settle();

    testing::RecordingPanelActions recorded;
    testing::RecordingNetworkSettings networkSettings;
    MenuBarItem tray(*engine, harness.executor, recorded.actions(*engine), networkSettings, links);
    // The offscreen platform has no tray: the panel is the program's window.
    tray.show();
    ToastPresenter toasts(harness.executor);
    toasts.show({NotificationStyle::persistent,
                 "Dropbox is using a lot of data",
                 "12.0 MB in 1min",
                 "",
                 {NotificationAction::view},
                 {"Dropbox"}});
    testing::settle();
    // Names accumulate in shown across both passes, so windows that were closed after the first
    // pass still count for the check below.
    expectIcons(shown);
    for (const char* window : {"OnboardingView", "SettingsView", "AppPicker", "DetailSheet",
                               "MenuBarExtraWindow", "ToastView"}) {
        EXPECT_TRUE(shown.join(' ').contains(QLatin1String(window)))
            << window << " was not shown: " << shown.join(", ").toStdString();
    }

    // Every window is closed or discarded and deferred deletes run, so no window outlives the
    // test.
    toasts.dismissAll();
    tray.hide();
    engine->setDetailApp(std::nullopt);
    SettingsWindowOpener::discard();
    OnboardingWindow::close();
    testing::runDeferredDeletes();
}

}  // namespace
}  // namespace tollward
