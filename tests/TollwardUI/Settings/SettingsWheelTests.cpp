#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "TollwardCore/Foundation/Uuid.hpp"
#include "TollwardUI/AppDetail/AppPolicyPresentation.hpp"
#include "TollwardUI/AppDetail/DetailSheet.hpp"
#include "TollwardUI/Kit/WindowBody.hpp"
#include "TollwardUI/Settings/OnboardingView.hpp"
#include "TollwardUI/Settings/OnboardingWindow.hpp"
#include "TollwardUI/Settings/SettingsNavigation.hpp"
#include "TollwardUI/Settings/SettingsView.hpp"
#include "TollwardUI/Settings/SettingsWindowOpener.hpp"
#include "tests/TollwardUI/SettingsWindowFixture.hpp"
#include "tests/support/ByteUnits.hpp"
#include "tests/support/EngineBuilder.hpp"
#include "tests/support/qt/PointerClick.hpp"
#include "tests/support/qt/TabKey.hpp"
#include "tests/support/qt/WheelTurn.hpp"

namespace tollward {
namespace {

using testing::EngineBuilder;
using testing::EngineHarness;
using testing::named;

using testing::GB;
using testing::MB;

// Enough of everything that each page and list scrolls: three profiles, twelve rules with the
// 1 h rule at "Ask me", the dev tools blocked and a few apps never limited, a used cycle with a
// gap and a calibration, and forty logged events.
std::unique_ptr<TollwardEngine> crowdedEngine(EngineHarness& harness) {
    TollwardSettings settings;
    std::vector<TollwardRule> rules = settings.rules();
    rules[1].level = ActionLevel::ask;
    for (int minutes = 2; rules.size() < 12; minutes += 2) {
        rules.push_back({Uuid::generate(), minutes * 60.0, 100 * MB, ActionLevel::notify, true});
    }
    settings.setRules(rules);
    settings.profiles.push_back(PlanProfile::makeAdditional("Travel SIM"));
    settings.profiles.push_back(PlanProfile::makeAdditional("Office"));
    settings.addDevToolPresets();
    for (const char* app : {"Zoom", "Slack", "Signal"}) {
        settings.setPolicy(AppPolicy::never, app);
    }
    settings.onboarded = true;
    std::deque<TollwardEvent> events;
    for (int index = 0; index < 40; ++index) {
        events.emplace_back(harness.clock.now().adding(-60.0 * index), TollwardEvent::Kind::info,
                            "Event " + std::to_string(index));
    }
    return EngineBuilder()
        .settings(settings)
        .events(std::move(events))
        .budget(BudgetStore(30.0, 1, {{"2024-03-02", 5 * GB}, {"2024-03-14", 7 * GB}},
                            -static_cast<std::int64_t>(GB), std::nullopt, 1,
                            harness.clock.now().adding(-3600)))
        .build(harness);
}

// What the wheel must leave alone: each drop-down's entry and the tab a window shows.
QStringList shownChoices(const QWidget& window) {
    QStringList shown;
    for (const QComboBox* box : window.findChildren<QComboBox*>()) {
        shown << box->accessibleName() + " = " + box->currentText();
    }
    for (const QTabWidget* tabs : window.findChildren<QTabWidget*>()) {
        shown << "tab = " + tabs->tabText(tabs->currentIndex());
    }
    return shown;
}

QStringList visibleDropDowns(const QWidget& window) {
    QStringList names;
    for (const QComboBox* box : window.findChildren<QComboBox*>()) {
        if (box->isVisibleTo(&window)) {
            names << box->accessibleName();
        }
    }
    names.sort();
    return names;
}

// The list or page the widget is shown in, or null. The window's body, which scrolls only on a
// screen too small for the window, is neither.
QScrollArea* scrollAreaHolding(QWidget& widget) {
    for (QWidget* parent = widget.parentWidget(); parent != nullptr && !parent->isWindow();
         parent = parent->parentWidget()) {
        auto* scroll = qobject_cast<QScrollArea*>(parent);
        if (scroll != nullptr && qobject_cast<WindowBody*>(scroll) == nullptr) {
            return scroll;
        }
    }
    return nullptr;
}

// Turns the wheel over each drop-down, both ways: the list or page holding it scrolls, and the
// drop-down takes no focus.
void turnOverEachDropDown(QWidget& window) {
    for (QComboBox* box : window.findChildren<QComboBox*>()) {
        if (!box->isVisibleTo(&window)) {
            continue;
        }
        SCOPED_TRACE(box->accessibleName().toStdString());
        box->clearFocus();
        QScrollArea* scroll = scrollAreaHolding(*box);
        if (scroll != nullptr) {
            ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the list is too short";
        }
        for (const int towards : {1, -1}) {
            if (scroll != nullptr) {
                scroll->ensureWidgetVisible(box);
            }
            const QScrollBar* bar = scroll != nullptr ? scroll->verticalScrollBar() : nullptr;
            const int before = bar != nullptr ? bar->value() : 0;
            testing::turnWheel(window, testing::centreIn(window, *box), towards * 3);
            const bool couldMove =
                bar != nullptr && (towards > 0 ? before < bar->maximum() : before > 0);
            if (couldMove) {
                const int moved = bar->value() - before;
                EXPECT_TRUE(towards > 0 ? moved > 0 : moved < 0) << "turned " << towards;
            }
        }
        EXPECT_NE(window.focusWidget(), box);
    }
}

// Turns the wheel both ways over points all across the window; fails at the first point that
// changed a choice. Each list or page that can scroll is scrolled by some of the turns.
void sweepTheWindow(QWidget& window) {
    const QStringList shown = shownChoices(window);
    std::map<const QScrollArea*, bool> scrolled;
    const QObject watching;
    for (const QScrollArea* scroll : window.findChildren<QScrollArea*>()) {
        const QScrollBar* bar = scroll->verticalScrollBar();
        if (scroll->isVisibleTo(&window) && bar->maximum() > 0) {
            scrolled[scroll] = false;
            QObject::connect(bar, &QScrollBar::valueChanged, &watching,
                             [&scrolled, scroll] { scrolled[scroll] = true; });
        }
    }
    constexpr int step = 16;
    for (int y = step / 2; y < window.height(); y += step) {
        for (int x = step / 2; x < window.width(); x += step) {
            testing::turnWheel(window, QPoint(x, y), 2);
            testing::turnWheel(window, QPoint(x, y), -2);
            if (shownChoices(window) != shown) {
                ADD_FAILURE() << "the wheel at " << x << ", " << y << " changed a choice";
                return;
            }
        }
    }
    for (const auto& [scroll, moved] : scrolled) {
        EXPECT_TRUE(moved) << "unscrolled: " << scroll->accessibleName().toStdString();
    }
}

class SettingsWheelTest : public ::testing::Test {
protected:
    SettingsWheelTest() { SettingsNavigation::shared().setTab(SettingsTab::plan); }
    ~SettingsWheelTest() override { discardWindows(); }

    // A new engine over the same settings, the windows of the last one gone.
    void startAfresh() {
        discardWindows();
        engine.reset();
        harness = std::make_unique<EngineHarness>();
        engine = crowdedEngine(*harness);
    }
    void discardWindows() {
        OnboardingWindow::close();
        SettingsWindowOpener::discard();
        testing::settle();
        testing::runDeferredDeletes();
    }
    QWidget& settingsOn(SettingsTab tab) {
        SettingsWindowOpener::open(*engine, tab);
        testing::settle();
        return *SettingsWindowOpener::window();
    }

    std::unique_ptr<EngineHarness> harness = std::make_unique<EngineHarness>();
    std::unique_ptr<TollwardEngine> engine = crowdedEngine(*harness);
};

const QStringList noDropDowns;

// In every window, the wheel over a drop-down or anywhere else scrolls what it is over and
// changes nothing: no drop-down's entry, no tab, no setting, no settings file.
TEST_F(SettingsWheelTest, TheWheelChangesNoChoiceInAnyWindow) {
    struct Case {
        const char* name;
        std::function<QWidget&()> open;
        QStringList dropDowns;
    };
    const auto tab = [this](SettingsTab shown) {
        return [this, shown]() -> QWidget& { return settingsOn(shown); };
    };
    QStringList rules{"When stepping in"};
    for (const TollwardRule& rule : engine->settings().rules()) {
        rules << "Action for " + QString::fromStdString(rule.windowLabel()) + " rule";
    }
    rules.sort();
    QStringList apps;
    for (const std::string& app :
         AppPolicyPresentation::configured(engine->settings().appPolicies)) {
        apps << "Policy for " + QString::fromStdString(app);
    }
    apps.sort();
    const std::vector<Case> cases{
        {"the Plan tab", tab(SettingsTab::plan), {"Active plan profile", "Mainly used for"}},
        {"the Rules tab", tab(SettingsTab::rules), rules},
        {"the Apps tab", tab(SettingsTab::apps), apps},
        {"the Log tab", tab(SettingsTab::log), noDropDowns},
        {"the About tab", tab(SettingsTab::about), noDropDowns},
        {"the detail sheet",
         [this]() -> QWidget& {
             settingsOn(SettingsTab::apps);
             engine->setDetailApp("git");
             testing::settle();
             return *SettingsWindowOpener::window()->detailSheet();
         },
         {"Policy for git"}},
        {"the welcome window",
         [this]() -> QWidget& {
             OnboardingWindow::present(*engine, [] {});
             testing::settle();
             return *OnboardingWindow::window();
         },
         noDropDowns},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        QWidget& window = c.open();
        ASSERT_TRUE(window.isVisible());
        EXPECT_EQ(visibleDropDowns(window), c.dropDowns);
        testing::forgetSavedSettings(*harness);
        const TollwardSettings settings = engine->settings();
        const QStringList shown = shownChoices(window);

        turnOverEachDropDown(window);
        EXPECT_EQ(shownChoices(window), shown);
        sweepTheWindow(window);
        testing::settle();
        EXPECT_TRUE(engine->settings() == settings);
        EXPECT_FALSE(harness->hasFile("settings.json"));
        EXPECT_EQ(shownChoices(window), shown);
    }
}

// A focused drop-down ignores the wheel too, while the keyboard moves it and a pick from its
// opened list sets it, each saved at once.
TEST_F(SettingsWheelTest, TheKeyboardAndAPickStillChangeADropDown) {
    QWidget& window = settingsOn(SettingsTab::rules);
    auto* level = named<QComboBox>(window, "Action for 1h rule");
    ASSERT_NE(level, nullptr);
    level->setFocus(Qt::TabFocusReason);
    // Towards the start first: the list is at its top, so every notch is over the drop-down.
    testing::turnWheel(window, testing::centreIn(window, *level), -3);
    testing::turnWheel(window, testing::centreIn(window, *level), 3);
    EXPECT_EQ(level->currentText(), "Ask me");
    QTest::keyClick(level, Qt::Key_Down);
    testing::settle();
    EXPECT_EQ(level->currentText(), "Step in automatically");
    EXPECT_EQ(testing::storedActiveProfile(*harness)["rules"][1]["level"], "enforce");

    auto* action = named<QComboBox>(window, "When stepping in");
    ASSERT_NE(action, nullptr);
    // Through the window system, as a person's pointer: the press opens the list, the pointer
    // goes to the entry, and a click there picks it.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                      testing::centreIn(window, *action));
    QAbstractItemView* list = action->view();
    ASSERT_TRUE(list->isVisible());
    QWidget& popup = *list->window();
    const QPoint kill = list->viewport()->mapTo(
        &popup, list->visualRect(action->model()->index(action->findData("kill"), 0)).center());
    QTest::mouseMove(popup.windowHandle(), kill);
    QTest::mouseClick(popup.windowHandle(), Qt::LeftButton, {}, kill);
    testing::settle();
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(action->currentData(), "kill");
    EXPECT_EQ(testing::storedSettings(*harness)["enforcementAction"], "kill");
}

// A window opened by the pointer shows where the keyboard is: a key acts on no control that is
// not drawn focused.
TEST_F(SettingsWheelTest, AWindowOpenedByThePointerDrawsTheFocusWhereTheKeyboardIs) {
    const std::vector<std::pair<const char*, std::function<QWidget&()>>> windows{
        {"the detail sheet",
         [this]() -> QWidget& {
             QWidget& settings = settingsOn(SettingsTab::apps);
             auto* details = named<QWidget>(settings, "Details for git");
             testing::clickHeld(settings, testing::centreIn(settings, *details));
             testing::settle();
             return *SettingsWindowOpener::window()->detailSheet();
         }},
        {"the welcome window",
         [this]() -> QWidget& {
             OnboardingWindow::present(*engine, [] {});
             testing::settle();
             return *OnboardingWindow::window();
         }},
    };
    for (const auto& [name, open] : windows) {
        SCOPED_TRACE(name);
        startAfresh();
        QWidget& window = open();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        testing::settle();
        const QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(focus->window(), &window);
        EXPECT_TRUE(testing::drawsFocusFrame(*focus)) << testing::focusedName().toStdString();
    }
}

}  // namespace
}  // namespace tollward
