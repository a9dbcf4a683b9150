/*
 * Drives ToastPresenter with real card windows and a ManualExecutor, so timers fire only when a
 * test advances time and their number can be read. Cards are found among the visible top-level
 * widgets and read back by position, title label and button text. The tests check stacking from
 * the top right of the primary screen's free area, the three-card limit, transient expiry at six
 * seconds, the answer handler, answer-row layout, wrapping, focus and cleanup. Some tests also
 * save pictures of cards. TearDown dismisses every card and runs deferred deletes, so no card
 * window outlives its test.
 */
#include "TollwardUI/Toasts/ToastPresenter.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <map>

#include "TollwardCore/Warnings/NotificationComposer.hpp"
#include "TollwardUI/Toasts/ToastButton.hpp"
#include "TollwardUI/Toasts/ToastModel.hpp"
#include "tests/TollwardUI/SettingsWindowFixture.hpp"
#include "tests/TollwardUI/ViewTesting.hpp"
#include "tests/support/ManualExecutor.hpp"

namespace tollward {
namespace {

using Action = NotificationAction;

// Fills NotificationPlan positionally: a fixed third value, an empty body and a single app named
// "app" unless given.
NotificationPlan plan(NotificationStyle style, std::string title, std::string body = "",
                      std::vector<Action> actions = {}, std::vector<std::string> apps = {"app"}) {
    return {style,           std::move(title),   "12.0 MB in 1min",
            std::move(body), std::move(actions), std::move(apps)};
}

// Persistent plans get a View answer by default, so the card has a button row.
NotificationPlan persistent(std::string title, std::vector<Action> actions = {Action::view}) {
    return plan(NotificationStyle::persistent, std::move(title), "", std::move(actions));
}

// Transient cards start a timer in the executor, which tests count.
NotificationPlan transient(std::string title) {
    return plan(NotificationStyle::transient, std::move(title));
}

// The cards on screen, top first.
std::vector<ToastView*> cards() {
    std::vector<ToastView*> result;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* card = qobject_cast<ToastView*>(window);
        if (card != nullptr && card->isVisible()) {
            result.push_back(card);
        }
    }
    std::sort(result.begin(), result.end(),
              [](const ToastView* a, const ToastView* b) { return a->y() < b->y(); });
    return result;
}

// Reads the accessible name, which keeps the whole title even when the shown text is cut, as
// ALongUnbrokenAppNameWrapsInsideTheCardsWidth checks.
std::vector<std::string> titles() {
    std::vector<std::string> result;
    for (ToastView* card : cards()) {
        // The title is the first label of the card.
        result.push_back(card->findChildren<QLabel*>().at(1)->accessibleName().toStdString());
    }
    return result;
}

// Finds an answer button by its shown text; returns nullptr when the card has none, which callers
// assert against.
ToastButton* button(ToastView& card, const QString& title) {
    for (ToastButton* candidate : card.findChildren<ToastButton*>()) {
        if (candidate->text() == title) {
            return candidate;
        }
    }
    return nullptr;
}

// The area cards stack in; the screen-change test compares against it too.
QRect freeArea() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

class ToastPresenterTests : public ::testing::Test {
protected:
    // dismissAll() alone leaves the card windows queued for deletion; running deferred deletes
    // removes them before the next test.
    void TearDown() override {
        presenter.dismissAll();
        testing::runDeferredDeletes();
    }

    // executor is declared first, so the presenter built on it is destroyed before it.
    testing::ManualExecutor executor;
    ToastPresenter presenter{executor};
};

TEST_F(ToastPresenterTests, CardsStackFromTheTopRightOfTheFreeAreaNewestBelow) {
    const QRect area = freeArea();
    presenter.show(persistent("first"));
    presenter.show(plan(NotificationStyle::transient, "second", "a body that takes a line"));
    presenter.show(
        persistent("third", {Action::snooze, Action::suspend, Action::allowlist, Action::view}));
    const std::vector<ToastView*> shown = cards();
    ASSERT_EQ(shown.size(), 3U);
    EXPECT_EQ(titles(), (std::vector<std::string>{"first", "second", "third"}));
    // The first card is 8 below the free area's top and each next one 12 below the one above; all
    // are 340 wide, with right edges 12 in from the area's right.
    int y = area.top() + 8;
    for (ToastView* card : shown) {
        EXPECT_EQ(card->width(), 340);
        EXPECT_EQ(card->x() + card->width(), area.x() + area.width() - 12);
        EXPECT_EQ(card->y(), y);
        y += card->height() + 12;
    }
    // The third card, with four answers on two rows, is taller than the first, which has one.
    EXPECT_LT(shown[0]->height(), shown[2]->height());
}

TEST_F(ToastPresenterTests, AFourthCardPushesOutTheOldestAndCancelsItsTimer) {
    presenter.show(transient("first"));
    presenter.show(transient("second"));
    presenter.show(transient("third"));
    ASSERT_EQ(executor.timerCount(), 3U);
    // The fourth card pushes out the first: three cards remain, the first's timer is cancelled,
    // leaving two, and second moves up to the top slot.
    presenter.show(persistent("fourth"));
    EXPECT_EQ(presenter.visibleCount(), 3U);
    EXPECT_EQ(titles(), (std::vector<std::string>{"second", "third", "fourth"}));
    EXPECT_EQ(executor.timerCount(), 2U);
    EXPECT_EQ(cards().front()->y(), freeArea().top() + 8);
}

TEST_F(ToastPresenterTests, ATransientCardClosesAfterSixSecondsAPersistentOneStays) {
    presenter.show(transient("passing"));
    presenter.show(persistent("waiting"));
    // At 5.999 seconds both cards still show; one more millisecond reaches six, the transient
    // closes, and the persistent card moves up.
    executor.advance(5.999);
    EXPECT_EQ(titles(), (std::vector<std::string>{"passing", "waiting"}));
    executor.advance(0.001);
    EXPECT_EQ(titles(), std::vector<std::string>{"waiting"});
    EXPECT_EQ(cards().front()->y(), freeArea().top() + 8);
    // A day later the persistent card remains, and no timer is left, since it never had one.
    executor.advance(24 * 3600);
    EXPECT_EQ(titles(), std::vector<std::string>{"waiting"});
    EXPECT_EQ(executor.timerCount(), 0U);
}

TEST_F(ToastPresenterTests, WhenTheScreensChangeCardsLeftOffThemStackAgainAndCardsOnThemStay) {
    presenter.show(persistent("first"));
    presenter.show(persistent("second"));
    const std::vector<ToastView*> shown = cards();
    ASSERT_EQ(shown.size(), 2U);
    // Positions from the first stacking, for comparison after each screen change.
    const std::vector<QPoint> stacked{shown[0]->pos(), shown[1]->pos()};

    // Moved by hand, still on the screen: nothing moves.
    shown[1]->move(stacked[1] - QPoint(100, 0));
    testing::screensChanged();
    EXPECT_EQ(shown[0]->pos(), stacked[0]);
    EXPECT_EQ(shown[1]->pos(), stacked[1] - QPoint(100, 0));

    // Left where an unplugged screen was: both stack where a new card would go.
    shown[0]->move(freeArea().right() + 200, stacked[0].y());
    testing::screensChanged();
    EXPECT_EQ(shown[0]->pos(), stacked[0]);
    EXPECT_EQ(shown[1]->pos(), stacked[1]);
}

TEST_F(ToastPresenterTests, APlanWithoutTitleShowsNothingAndStartsNoTimer) {
    // A plan with an empty title makes no window and no timer.
    presenter.show(transient(""));
    EXPECT_EQ(presenter.visibleCount(), 0U);
    EXPECT_TRUE(cards().empty());
    EXPECT_EQ(executor.timerCount(), 0U);
}

TEST_F(ToastPresenterTests, TheAnswerReachesTheHandlerWithTheAppsBeforeTheCardCloses) {
    // titlesMeanwhile records what is on screen while the handler runs, showing the answered card
    // is still there.
    struct Answer {
        Action action;
        std::vector<std::string> apps;
        std::vector<std::string> titlesMeanwhile;
    };
    std::vector<Answer> answers;
    presenter.onAction = [&](Action action, const std::vector<std::string>& apps) {
        answers.push_back({action, apps, titles()});
    };
    presenter.show(plan(NotificationStyle::persistent, "two apps", "",
                        {Action::view, Action::snoozeAll}, {"curl", "rsync"}));
    presenter.show(transient("below"));
    ToastButton* snoozeAll = button(*cards().front(), QStringLiteral("Snooze all"));
    ASSERT_NE(snoozeAll, nullptr);
    // The handler receives both apps while both cards show; only afterwards does the answered card
    // close and "below" move to the top slot.
    QTest::mouseClick(snoozeAll, Qt::LeftButton);
    ASSERT_EQ(answers.size(), 1U);
    EXPECT_EQ(answers[0].action, Action::snoozeAll);
    EXPECT_EQ(answers[0].apps, (std::vector<std::string>{"curl", "rsync"}));
    EXPECT_EQ(answers[0].titlesMeanwhile, (std::vector<std::string>{"two apps", "below"}));
    EXPECT_EQ(titles(), std::vector<std::string>{"below"});
    EXPECT_EQ(cards().front()->y(), freeArea().top() + 8);

    // The closed card's button, pressed again before the card is gone, answers nothing more.
    QTest::mouseClick(snoozeAll, Qt::LeftButton);
    EXPECT_EQ(answers.size(), 1U);
}

TEST_F(ToastPresenterTests, TheCloseButtonClosesWithoutAnswerAndCancelsTheTimer) {
    int answers = 0;
    presenter.onAction = [&](Action, const std::vector<std::string>&) { ++answers; };
    presenter.show(transient("passing"));
    // The close control is the card's only QToolButton.
    auto* close = cards().front()->findChild<QToolButton*>();
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->accessibleName(), QStringLiteral("Dismiss"));
    // Closing calls no handler and cancels the transient's timer.
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(presenter.visibleCount(), 0U);
    EXPECT_EQ(executor.timerCount(), 0U);
    EXPECT_EQ(answers, 0);
}

TEST_F(ToastPresenterTests, AHandlerMayShowAndCloseCardsWhileItsButtonIsPressed) {
    // The handler empties the presenter and shows a new card during the clicked button's own
    // click; runDeferredDeletes then lets the old cards go before titles() reads them.
    presenter.onAction = [&](Action, const std::vector<std::string>&) {
        presenter.dismissAll();
        presenter.show(persistent("next"));
    };
    presenter.show(persistent("first", {Action::terminate, Action::view}));
    presenter.show(transient("other"));
    // "Stop it" is the label for Action::terminate.
    QTest::mouseClick(button(*cards().front(), QStringLiteral("Stop it")), Qt::LeftButton);
    testing::runDeferredDeletes();
    EXPECT_EQ(titles(), std::vector<std::string>{"next"});
    EXPECT_EQ(executor.timerCount(), 0U);
}

TEST_F(ToastPresenterTests, ThreeFourAndFiveAnswersGiveTheirButtonRows) {
    const std::vector<Action> five{Action::terminate, Action::allowOnce, Action::muteToday,
                                   Action::view, Action::snooze};
    const struct {
        std::size_t count;
        std::vector<std::size_t> rowSizes;
    } table[] = {{3, {3}}, {4, {2, 2}}, {5, {2, 3}}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.count);
        presenter.dismissAll();
        presenter.show(persistent(
            "answers", {five.begin(), five.begin() + static_cast<std::ptrdiff_t>(row.count)}));
        ToastView& card = *cards().front();
        std::map<int, std::vector<ToastButton*>> rows;
        for (ToastButton* candidate : card.findChildren<ToastButton*>()) {
            // Buttons are grouped by their top y, so each map entry is one row, and the map orders
            // the rows from top to bottom.
            rows[candidate->y()].push_back(candidate);
            EXPECT_LE(candidate->geometry().right(), card.width() - 12);
            // Room enough for each answer's whole text.
            EXPECT_EQ(candidate->fontMetrics().elidedText(candidate->text(), Qt::ElideRight,
                                                          candidate->width() - 20),
                      candidate->text());
            // Only "Stop it", the terminate answer, is both primary and destructive; every other
            // answer is plain.
            EXPECT_EQ(candidate->look().isPrimary, candidate->text() == QStringLiteral("Stop it"));
            EXPECT_EQ(candidate->look().isDestructive,
                      candidate->text() == QStringLiteral("Stop it"));
        }
        std::vector<std::size_t> sizes;
        std::vector<QString> order;
        for (auto& [y, buttons] : rows) {
            sizes.push_back(buttons.size());
            std::sort(buttons.begin(), buttons.end(),
                      [](const ToastButton* a, const ToastButton* b) { return a->x() < b->x(); });
            for (const ToastButton* each : buttons) {
                order.push_back(each->text());
            }
        }
        EXPECT_EQ(sizes, row.rowSizes);
        std::vector<QString> expected;
        for (std::size_t i = 0; i < row.count; ++i) {
            // The expected order is the answers' own order, read left to right and row by row.
            expected.push_back(QString::fromUtf8(title(five[i]).data()));
        }
        EXPECT_EQ(order, expected);
    }
}

TEST_F(ToastPresenterTests, ALongUnbrokenAppNameWrapsInsideTheCardsWidth) {
    // 120 W characters with no place to break.
    const std::string name(120, 'W');
    presenter.show(NotificationComposer::blockedAppPlan(name, 5 << 20, std::nullopt, false, 1));
    ToastView& card = *cards().front();
    EXPECT_EQ(card.width(), 340);
    // Every label must stay inside a 12-pixel inset from the card's edges.
    const QRect inside = card.rect().adjusted(12, 12, -12, -12);
    for (QLabel* label : card.findChildren<QLabel*>()) {
        EXPECT_TRUE(inside.contains(label->geometry())) << label->text().toStdString();
    }
    QLabel* title = card.findChildren<QLabel*>().at(1);
    // The title is cut to two lines ending in an ellipsis (U+2026), while its accessible name
    // keeps the full text.
    EXPECT_EQ(title->text().count(QLatin1Char('\n')), 1) << "at most two lines";
    EXPECT_TRUE(title->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(title->accessibleName(),
              QString::fromStdString(name + " is reaching for the hotspot"));
    testing::savePicture(card, QStringLiteral("toast-long-name"));
}

TEST_F(ToastPresenterTests, OutsideTextIsShownAsWritten) {
    // Markup in the title and body must show literally: every label is plain text, so tags are not
    // rendered and the link is not live.
    presenter.show(plan(NotificationStyle::persistent, "<b>R&D</b> sync", "<a href=x>link</a>"));
    ToastView& card = *cards().front();
    QStringList texts;
    for (const QLabel* label : card.findChildren<QLabel*>()) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        texts << label->text();
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("<b>R&D</b> sync")));
    EXPECT_TRUE(texts.contains(QStringLiteral("<a href=x>link</a>")));
}

TEST_F(ToastPresenterTests, ACardNeverTakesFocus) {
    presenter.show(persistent("first", {Action::terminate, Action::allowOnce}));
    ToastView& card = *cards().front();
    const Qt::WindowFlags flags = card.windowFlags();
    // A frameless tool window that stays on top, refuses focus and shows without activating, so a
    // card never takes keyboard focus.
    EXPECT_EQ(card.windowType(), Qt::Tool);
    for (const Qt::WindowType flag :
         {Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint, Qt::WindowDoesNotAcceptFocus}) {
        EXPECT_TRUE(flags.testFlag(flag)) << flag;
    }
    EXPECT_TRUE(card.testAttribute(Qt::WA_ShowWithoutActivating));
    const auto buttons = card.findChildren<QAbstractButton*>();
    // Three buttons: the two answers and the close control.
    EXPECT_EQ(buttons.size(), 3);
    for (const QAbstractButton* each : buttons) {
        EXPECT_EQ(each->focusPolicy(), Qt::NoFocus) << each->accessibleName().toStdString();
    }
    EXPECT_NE(QApplication::activeWindow(), &card);
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
}

TEST_F(ToastPresenterTests, ClosingThePresenterClosesItsCardsAndCancelsTheirTimers) {
    {
        // A presenter's destruction closes its cards and cancels their timers; the fixture's
        // presenter is not involved.
        ToastPresenter own(executor);
        own.show(transient("passing"));
        own.show(persistent("waiting"));
        EXPECT_EQ(cards().size(), 2U);
    }
    EXPECT_TRUE(cards().empty());
    EXPECT_EQ(executor.timerCount(), 0U);
}

TEST_F(ToastPresenterTests, PicturesOfAPersistentAndATransientCard) {
    BudgetStatus budget;
    // 21 GiB used of a 30 GiB plan.
    budget.usedBytes = 21ULL << 30;
    budget.planBytes = 30ULL << 30;
    presenter.show(NotificationComposer::blockedAppPlan("网易云音乐", 3 << 20, budget, true, 1));
    TollwardRule rule{"5C1E4A52-8F0B-4D7A-9E51-2B7C3D9A6F10", 60.0, 40 << 20, ActionLevel::notify,
                      true};
    const RuleBreach breach{"Dropbox 📦", rule, 48 << 20, {4242}};
    presenter.show(NotificationComposer::plan(breach, budget));
    presenter.show(NotificationComposer::loopBreakerPlan("node", 3, 900 << 20, budget));
    const std::vector<ToastView*> shown = cards();
    ASSERT_EQ(shown.size(), 3U);
    // The blocked-app card is persistent and the breach card transient.
    EXPECT_EQ(shown[0]->style(), NotificationStyle::persistent);
    EXPECT_EQ(shown[1]->style(), NotificationStyle::transient);
    testing::savePicture(*shown[0], QStringLiteral("toast-persistent"));
    testing::savePicture(*shown[1], QStringLiteral("toast-transient"));
    testing::savePicture(*shown[2], QStringLiteral("toast-persistent-three-answers"));
}

TEST_F(ToastPresenterTests, PictureOfAPauseThatCouldNotBeMadeSafe) {
    // A pause failure with a disk-space message; its labels must also stay inside the 12-pixel
    // inset.
    presenter.show(NotificationComposer::pauseFailedPlan(
        "Dropbox", PauseFailure::unrecorded("No space left on device")));
    ToastView& card = *cards().front();
    const QRect inside = card.rect().adjusted(12, 12, -12, -12);
    for (QLabel* label : card.findChildren<QLabel*>()) {
        EXPECT_TRUE(inside.contains(label->geometry())) << label->text().toStdString();
    }
    testing::savePicture(card, QStringLiteral("toast-pause-failed"));
}

}  // namespace
}  // namespace tollward
