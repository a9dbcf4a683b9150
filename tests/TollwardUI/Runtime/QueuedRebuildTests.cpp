/*
 * Checks `QueuedRebuild`, which turns any number of `request` calls into one run of its function
 * on a later turn of the event loop through a posted event. It also checks the `onEngineChanges`
 * factory, which requests a rebuild on engine field changes. `sendPostedEvents` delivers that
 * later turn by hand.
 */
#include "TollwardUI/Runtime/QueuedRebuild.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "tests/TollwardUI/ViewTesting.hpp"
#include "tests/support/EngineHarness.hpp"

namespace tollward {
namespace {

using testing::EngineHarness;

TEST(QueuedRebuildTests, RunsOnceOnALaterTurnHoweverOftenAsked) {
    int runs = 0;
    QueuedRebuild rebuild([&runs] { ++runs; });
    rebuild.request();
    // Two requests before delivery coalesce into the single run counted below.
    rebuild.request();
    EXPECT_TRUE(rebuild.isPending());
    EXPECT_EQ(runs, 0);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(rebuild.isPending());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(runs, 1);
}

TEST(QueuedRebuildTests, ARequestDuringTheRebuildRunsOnTheNextTurn) {
    int runs = 0;
    std::unique_ptr<QueuedRebuild> rebuild;
    rebuild = std::make_unique<QueuedRebuild>([&] {
        if (++runs == 1) {
            // A request made while the function runs is not merged into the run in progress; it
            // waits for the next delivery.
            rebuild->request();
        }
    });
    rebuild->request();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(runs, 1);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(runs, 2);
}

TEST(QueuedRebuildTests, AGoneViewDropsItsPendingRebuild) {
    int runs = 0;
    auto rebuild = std::make_unique<QueuedRebuild>([&runs] { ++runs; });
    rebuild->request();
    // Destroying the object before delivery must leave the posted event with nothing to run.
    rebuild.reset();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(runs, 0);
}

// The case the two exist for: a button whose click changes the engine, in a view that
// rebuilds its buttons from the engine. The rebuild deletes the clicked button only after its
// slot has returned (the sanitizer build would catch a use after free).
TEST(QueuedRebuildTests, ARebuildReplacesTheButtonWhoseClickCausedIt) {
    EngineHarness harness;
    const auto engine = harness.makeEngine();
    QWidget view;
    auto* layout = new QVBoxLayout(&view);
    QPointer<QPushButton> button;
    int builds = 0;
    QueuedRebuild* rebuild =
        QueuedRebuild::onEngineChanges(*engine, {EngineField::detailApp}, &view, [&] {
            // Deleting through the `QPointer` does nothing on the first build, when it is still
            // null.
            delete button;
            button = new QPushButton(QString("Details %1").arg(++builds));
            layout->addWidget(button);
            QObject::connect(button, &QPushButton::clicked, [&engine] {
                engine->setDetailApp(engine->detailApp() ? std::nullopt
                                                         : std::optional<std::string>("git"));
            });
        });
    rebuild->request();
    QCoreApplication::sendPostedEvents();
    const QPointer<QPushButton> first = button;

    // The click flips the detail app from none to `git`. The engine change only requests the
    // rebuild, so the button is still alive when its slot returns.
    first->click();
    EXPECT_TRUE(rebuild->isPending());
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(first.isNull());
    ASSERT_FALSE(button.isNull());
    EXPECT_EQ(button->text(), "Details 2");
    EXPECT_EQ(engine->detailApp(), "git");
}

}  // namespace
}  // namespace tollward
