/*
 * Builds a whole menu panel from an engine in a chosen state, then reads its labels in reading
 * order to check that every section appears, and in order. The fixture names the tethering
 * interfaces as it is constructed. watching() gives a base builder that each test extends. show()
 * builds the engine, then the content with recording panel actions, a settings opener and a link
 * opener, and lets pending events settle. Texts come from textsTopToBottom, which groups visible
 * labels into lines from the top and reads each line from the left.
 */
#include "TollwardUI/MenuContent.hpp"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "TollwardCore/Engine/AboutInfo.hpp"
#include "TollwardCore/Foundation/BuildVersion.hpp"
#include "TollwardUI/ToggleSwitch.hpp"
#include "TollwardUI/UsageRow.hpp"
#include "tests/TollwardUI/PanelFixture.hpp"
#include "tests/TollwardUI/SettingsWindowFixture.hpp"
#include "tests/support/EngineBuilder.hpp"
#include "tests/support/ScriptedManifestFetcher.hpp"

namespace tollward {
namespace {

using testing::EngineBuilder;
using testing::MiB;

// An update-check context built on a scripted manifest fetcher; in the section test the panel
// shows the consent question for it.
UpdateCheckContext updateFeed() {
    return UpdateCheckContext{UpdateChecker(std::make_shared<testing::ScriptedManifestFetcher>(),
                                            "https://tollward.example/tollward/appcast/1.0.json"),
                              "1.0", "6.1.0"};
}

const std::vector<AppUsage> busyApps{{"Dropbox", 12 * MiB, {401}},
                                     {"Safari", 6 * MiB, {402}},
                                     {"Slack", 2 * MiB, {403}},
                                     {"mDNSResponder", MiB / 2, {404}},
                                     {"cloudd", MiB / 4, {405}}};

class MenuContentTests : public ::testing::Test {
protected:
    // Answers the hardware-port listing before any engine is built, which lets the tether hint say
    // iPhone USB and Wi-Fi.
    MenuContentTests() { testing::nameInterfaces(harness); }

    // Watching the phone's hotspot with a 10 MiB-a-minute rule and a quarter of the plan used.
    [[nodiscard]] EngineBuilder watching() const {
        EngineBuilder builder;
        builder.running(true)
            .status(testing::hotspot())
            .settings(testing::settingsWithRule(60, 10 * MiB))
            .budget(testing::budgetOf(1000, 250));
        return builder;
    }

    void show(const EngineBuilder& builder) {
        engine = builder.build(harness);
        // The engine must exist first, because both the content and the recorded settings action
        // refer to it.
        content = std::make_unique<MenuContent>(*engine, recorded.actions(*engine), network, links);
        content->show();
        testing::settle();
    }

    [[nodiscard]] QStringList texts() const { return testing::textsTopToBottom(*content); }
    [[nodiscard]] QAbstractButton* button(const QString& name) const {
        return testing::named<QAbstractButton>(*content, name);
    }
    void press(const QString& name) {
        QAbstractButton* found = button(name);
        ASSERT_NE(found, nullptr);
        QTest::mouseClick(found, Qt::LeftButton);
        testing::settle();
    }

    // The English locale fixes how numbers and dates appear, such as runs out Mar 18.
    testing::ScopedLocale english{QLocale(QLocale::English, QLocale::UnitedStates)};
    testing::EngineHarness harness;
    std::unique_ptr<TollwardEngine> engine;
    testing::RecordingPanelActions recorded;
    testing::RecordingNetworkSettings network;
    testing::RecordingUrlOpener links;
    std::unique_ptr<MenuContent> content;
};

TEST_F(MenuContentTests, EverySectionInItsOrder) {
    TollwardSettings settings = testing::settingsWithRule(60, 10 * MiB);
    settings.profiles.push_back(PlanProfile::makeAdditional("Travel SIM"));
    const Date now = harness.clock.now();
    LivenessStats liveness;
    // 3 h 2 min of tollwarding in seconds, read back as tollwarding for 3h 2m.
    liveness.totalTollwardedSeconds = 3 * 3600 + 120;
    liveness.triggerCount = 2;
    liveness.recentPeaks = {{"Dropbox", 14 * MiB, "1min", now.adding(-3600)}};
    // This status replaces the hotspot one from watching(), so the header reads Wi-Fi is marked as
    // metered.
    show(watching()
             .status({true, "en0", "Wi-Fi is marked as metered"})
             .settings(settings)
             .idleTetherInterface("en7")
             .updateCheck(updateFeed())
             .usage(busyApps)
             .suspended({SuspendedApp("Backup", {501}, 0, now)})
             .liveness(liveness));

    const QString version = QString::fromStdString(
        AboutInfo::displayVersion(BuildVersion::shortVersion, BuildVersion::buildNumber));
    // Worked figures: 250 of a 1000 MB plan leaves 750.0 MB, and the 14 MiB peak is set against
    // the rule's 10 MiB limit. The version line comes last, after the liveness line.
    EXPECT_EQ(texts(), (QStringList{
                           "Tollwarding",
                           "Wi-Fi is marked as metered",
                           "Your iPhone is connected, but traffic isn't using it",
                           "iPhone USB is ready, but Linux is still using Wi-Fi.",
                           "Check for updates?",
                           "Once a day this app can ask tollward.example whether a newer version "
                           "exists. It sends only the version number and your Linux version \u2014 "
                           "no account, no usage data, no app names.",
                           "My plan",
                           "This month",
                           "250.0 MB / 1000.0 MB",
                           "750.0 MB left",
                           "\u00B7",
                           "16d to reset",
                           "\u00B7",
                           "runs out Mar 18",
                           "Today",
                           "250.0 MB / 58.8 MB",
                           "\u00B7 over today's pace",
                           "Last 1min",
                           "limit 10.0 MB",
                           "Dropbox",
                           "12.0 MB",
                           "Safari",
                           "6.0 MB",
                           "Slack",
                           "2.0 MB",
                           "2 more apps \u00B7 0.8 MB",
                           "Paused",
                           "Backup",
                           "Peak this week",
                           "Dropbox 14.0 MB",
                           "of 10.0 MB",
                           "2 times",
                           "\u00B7",
                           "tollwarding for 3h 2m",
                           version,
                       }));
}

}  // namespace
}  // namespace tollward
