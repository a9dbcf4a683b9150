/*
 * Drives the About view on a real widget. It checks what the view shows, what its copy button puts
 * on the clipboard and for how long the button says so, and which addresses its links hand to the
 * recording opener. `AboutViewTest::open` rebuilds the engine and view from an `EngineBuilder`,
 * and `harness.advance` moves the clock toward the button's two-second reset.
 */
#include "TollwardUI/Settings/AboutPresentation.hpp"
#include "TollwardUI/Settings/AboutView.hpp"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QUrlQuery>

#include "TollwardCore/Engine/AboutInfo.hpp"
#include "TollwardCore/Platform/OperatingSystem.hpp"
#include "TollwardUI/Kit/LinkButton.hpp"
#include "tests/TollwardUI/SettingsWindowFixture.hpp"
#include "tests/support/EngineBuilder.hpp"
#include "tests/support/qt/RecordingUrlOpener.hpp"

namespace tollward {
namespace {

using testing::EngineBuilder;
using testing::EngineHarness;
using testing::named;

class AboutViewTest : public ::testing::Test {
protected:
    // `versionOverride` is static, so each test's override is cleared here rather than carried
    // into later tests.
    ~AboutViewTest() override { AboutPresentation::versionOverride.reset(); }
    void open(EngineBuilder builder = EngineBuilder()) {
        // The old view is destroyed before the engine it was built on is replaced.
        view.reset();
        engine = builder.build(harness);
        view = std::make_unique<AboutView>(*engine, harness.executor, links);
        view->resize(520, 440);
        view->show();
        testing::settle();
    }
    // The one push button: its title changes.
    QPushButton* copyButton() { return view->findChild<QPushButton*>(); }

    EngineHarness harness;
    testing::RecordingUrlOpener links;
    std::unique_ptr<TollwardEngine> engine;
    std::unique_ptr<AboutView> view;
};

TEST_F(AboutViewTest, ShowsEditionAndVersion) {
    open();
    EXPECT_TRUE(testing::showsText(*view, "Tollward Pro"));
    EXPECT_TRUE(testing::showsText(*view, QString::fromStdString(AboutPresentation::appVersion())));

    AboutPresentation::versionOverride = "2.0 <beta>";
    open();
    EXPECT_EQ(AboutPresentation::appVersion(), "2.0 <beta>");
    EXPECT_TRUE(testing::showsText(*view, "2.0 <beta>"));
}

TEST_F(AboutViewTest, CopiesFourLinesAndSaysSoForTwoSeconds) {
    open(EngineBuilder().running(false).status({true, "en0", "172.20.10.1", "hotspot"}));
    QPushButton* copy = copyButton();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->text(), "Copy diagnostics");
    QGuiApplication::clipboard()->setText("earlier");
    copy->click();
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_EQ(copied, QString::fromStdString("Tollward Pro " + AboutPresentation::appVersion() +
                                             "\n" + "Linux " + OperatingSystem::version() +
                                             "\nTollward: off\nNetwork: metered"));
    EXPECT_EQ(copy->text(), "Copied \u2713");

    // Tracing the timeline: the first copy is at 0 s and the second at 1 s. At 1.9 s the title
    // still says copied and at 2.0 s it reverts, so the reset counts from the first click.
    harness.advance(1.0);
    // A second copy does not put off the end of the first.
    copy->click();
    harness.advance(0.9);
    EXPECT_EQ(copy->text(), "Copied \u2713");
    harness.advance(0.1);
    EXPECT_EQ(copy->text(), "Copy diagnostics");
    EXPECT_FALSE(view->copied());
    // At 3 s, two seconds after the second click, the title must not change again.
    harness.advance(1.0);
    EXPECT_EQ(copy->text(), "Copy diagnostics");

    open(EngineBuilder().running(true));
    copyButton()->click();
    // The third clipboard line reports the engine as running.
    EXPECT_EQ(QGuiApplication::clipboard()->text().split('\n')[2], "Tollward: on");
    // The reset of a view that has gone finds nothing to reset.
    view.reset();
    harness.advance(2.0);
}

TEST_F(AboutViewTest, LinksGoThroughTheOpener) {
    // An ampersand and parentheses in the version must come back whole in a single decoded
    // `subject` item.
    AboutPresentation::versionOverride = "1.4 (212) & more";
    open();
    named<LinkButton>(*view, "Website")->click();
    named<LinkButton>(*view, "Send feedback")->click();
    ASSERT_EQ(links.opened.size(), 2U);
    EXPECT_EQ(links.opened[0].toString().toStdString(), AboutInfo::website());
    const QUrl& mail = links.opened[1];
    EXPECT_EQ(mail.scheme(), "mailto");
    EXPECT_EQ(mail.path().toStdString(), AboutInfo::contactEmail());
    const QUrlQuery query(mail);
    EXPECT_EQ(
        query.queryItems(QUrl::FullyDecoded),
        (QList<std::pair<QString, QString>>{{"subject", "Tollward feedback (1.4 (212) & more)"}}));
}

}  // namespace
}  // namespace tollward
