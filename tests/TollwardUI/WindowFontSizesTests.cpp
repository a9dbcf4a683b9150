/*
 * Opens each window of the program over an engine filled with as much content as it can show, at
 * several application font sizes, and checks that the window fits the screen and that no visible
 * widget is cut. placedBounds finds the rectangle that bounds a widget (the window, or the nearest
 * scroll area's viewport across), liesWithin tests it, neededSize works out what the widget needs
 * to show all it holds, and cutParts gathers a description of each failure, so comparing against
 * an empty list prints every cut part. A second suite checks the drawn window sizes at the
 * reference font. A third checks that at 24 points the app picker keeps its filter and Cancel in
 * view.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegion>
#include <QScreen>
#include <algorithm>
#include <memory>
#include <ostream>
#include <tuple>

#include "TollwardCore/Warnings/NotificationComposer.hpp"
#include "TollwardUI/AppDetail/AppPicker.hpp"
#include "TollwardUI/AppDetail/AppPolicyEditor.hpp"
#include "TollwardUI/AppDetail/DetailSheet.hpp"
#include "TollwardUI/Kit/ElidedLabel.hpp"
#include "TollwardUI/Kit/WindowSizing.hpp"
#include "TollwardUI/MenuBar/MenuBarExtraWindow.hpp"
#include "TollwardUI/Settings/OnboardingView.hpp"
#include "TollwardUI/Settings/SettingsNavigation.hpp"
#include "TollwardUI/Settings/SettingsView.hpp"
#include "TollwardUI/Toasts/ToastView.hpp"
#include "tests/TollwardUI/MenuBar/PanelFixture.hpp"
#include "tests/TollwardUI/SettingsWindowFixture.hpp"
#include "tests/support/ByteUnits.hpp"
#include "tests/support/EngineBuilder.hpp"
#include "tests/support/EngineTestAccess.hpp"
#include "tests/support/qt/ScopedApplicationFontSize.hpp"

namespace tollward {
namespace {

using testing::EngineBuilder;
using testing::EngineHarness;
using testing::GB;
using testing::MB;
using testing::ScopedApplicationFontSize;

// A user with everything the windows can show: two profiles, a cycle with a gap and a
// calibration, rules at every level with a force-quit, policies, paused apps, an update, a log,
// and apps that used data.
std::unique_ptr<TollwardEngine> engineShowingEverything(EngineHarness& harness) {
    // Every time below is taken relative to the harness clock, so paused apps, history and events
    // fall at fixed offsets before this moment.
    const Date now = harness.clock.now();
    TollwardSettings settings;
    auto rules = settings.rules();
    // Appended to the rules the default settings already hold, so the rules view shows the
    // defaults and these two together.
    rules.push_back(
        {"0D4C6C2B-6A0E-4A3B-9E52-1D1E4B1C9F01", 300, 40 * MB, ActionLevel::enforce, true});
    rules.push_back(
        {"0D4C6C2B-6A0E-4A3B-9E52-1D1E4B1C9F02", 21600, 900 * MB, ActionLevel::ask, false});
    settings.setRules(rules);
    settings.enforcementAction = EnforcementAction::kill;
    // A long name mixing Latin and CJK text, to test widths and wrapping of profile names.
    settings.profiles.push_back(PlanProfile::makeAdditional("Travel SIM with a long name 旅行"));
    settings.appPolicies = AppPolicyTable({{"Google Chrome", AppPolicy::always},
                                           {"Docker Desktop", AppPolicy::always},
                                           {"node", AppPolicy::never}});
    BudgetStore budget(30.0, 1, {{"2024-03-02", 5 * GB}, {"2024-03-14", 7 * GB}},
                       -static_cast<std::int64_t>(3 * GB / 2), std::nullopt, 1,
                       Date::fromUnixTime(1710400000.0));
    std::vector<SuspendedApp> paused;
    // Five paused apps share one process id and size. "node" is also given the never policy above,
    // so it shows in two lists.
    for (const char* app : {"Backup Agent", "Dropbox", "Steam Client Helper", "zoom.us", "node"}) {
        paused.emplace_back(app, std::vector<std::int32_t>{501}, 9 * MB, now.adding(-600));
    }
    EnforcementHistory history;
    history.record("Google Chrome", 48 * MB, now.adding(-3 * 3600), EnforcementAction::suspend,
                   "1min", false, EnforcementHistory::Kind::enforced);
    auto engine =
        EngineBuilder()
            .running(true)
            .status(testing::hotspot())
            .settings(settings)
            .budget(budget)
            .usage({{"Google Chrome", 380 * MB, {101}}, {"Docker Desktop", 150 * MB, {102}}})
            .suspended(paused)
            .availableUpdate({"2.4.1", "https://tollward.example/download"})
            .enforcementHistory(history)
            .events({
                TollwardEvent(now, TollwardEvent::Kind::enforced,
                              "Dropbox paused · 52.3 MB in 1min"),
                TollwardEvent(now.adding(-300), TollwardEvent::Kind::warning,
                              "/usr/sbin/netstat 超时未返回，本轮采样已跳过"),
            })
            .build(harness);
    // An earlier usage sample with more apps than the current usage, including a long helper name.
    // Docker's 1500 MB here differs from its current 150 MB.
    EngineTestAccess::recordUsage(*engine, now.adding(-120),
                                  {{"Google Chrome", 380 * MB, {101}},
                                   {"Docker Desktop", 1500 * MB, {102}},
                                   {"Google Chrome Helper (Renderer)", 12 * MB, {103}},
                                   {"dart", 3 * MB, {104}},
                                   {"zoom.us", 220 * MB, {106}}});
    // Both calls mark Google Chrome, so its rows show the muted and allowed states as well.
    engine->muteAsks("Google Chrome", now);
    engine->allowUntilTransferEnds("Google Chrome", now);
    return engine;
}

// One value per window under test. windowName needs a case for each value, since it builds test
// and picture names.
enum class ShownWindow {
    settingsPlan,
    settingsRules,
    settingsApps,
    settingsLog,
    settingsAbout,
    onboarding,
    panel,
    appPicker,
    detailSheet,
    toast,
};

// Each returned name becomes part of a gtest name and a file name, so each stays a plain
// identifier. "Unknown" is only reached for a value outside the enum.
std::string windowName(ShownWindow window) {
    switch (window) {
        case ShownWindow::settingsPlan:
            return "SettingsPlan";
        case ShownWindow::settingsRules:
            return "SettingsRules";
        case ShownWindow::settingsApps:
            return "SettingsApps";
        case ShownWindow::settingsLog:
            return "SettingsLog";
        case ShownWindow::settingsAbout:
            return "SettingsAbout";
        case ShownWindow::onboarding:
            return "Onboarding";
        case ShownWindow::panel:
            return "Panel";
        case ShownWindow::appPicker:
            return "AppPicker";
        case ShownWindow::detailSheet:
            return "DetailSheet";
        case ShownWindow::toast:
            return "Toast";
    }
    return "Unknown";
}

// Lets gtest print a ShownWindow parameter by its name rather than its number.
void PrintTo(ShownWindow window, std::ostream* out) {
    *out << windowName(window);
}

// Where `widget` lies in `window` and what bounds it there: the window, or inside a scroll area
// the area's view across (the area scrolls it up and down).
struct PlacedBounds {
    // The widget's rectangle in the window's coordinates.
    QRect placed;
    // The rectangle the widget must stay inside, in the window's coordinates.
    QRect limit;
    // True when the limit is a scroll area's viewport, so only the horizontal span is enforced.
    bool scrolls;
};

// The window must be the widget itself or one of its ancestors, because the loop stops only when
// it reaches the window. The nearest enclosing viewport wins. For example, a label in a scroll
// area whose viewport sits at 20,50 with size 300x200 gets the limit 20,50 300x200 rather than the
// window's rectangle.
PlacedBounds placedBounds(const QWidget& widget, const QWidget& window) {
    PlacedBounds bounds{QRect(widget.mapTo(&window, QPoint()), widget.size()), window.rect(),
                        false};
    // The window's own parent chain never reaches the window, so it returns here with its own
    // rectangle as the limit.
    if (&widget == &window) {
        return bounds;
    }
    for (const QWidget* above = widget.parentWidget(); above != &window;
         above = above->parentWidget()) {
        const auto* area = qobject_cast<const QAbstractScrollArea*>(above->parentWidget());
        // Only the viewport counts. Other children of the area, such as its scroll bars, are not
        // bounded by the view.
        if (area != nullptr && area->viewport() == above) {
            bounds.limit = QRect(above->mapTo(&window, QPoint()), above->size());
            bounds.scrolls = true;
            break;
        }
    }
    return bounds;
}

// QRect::right() is left plus width minus one, so a widget 340 wide at x 0 in a 340-wide limit has
// right 339 and passes.
bool liesWithin(const PlacedBounds& bounds) {
    const QRect& placed = bounds.placed;
    const QRect& limit = bounds.limit;
    const bool across = placed.left() >= limit.left() && placed.right() <= limit.right();
    return across &&
           (bounds.scrolls || (placed.top() >= limit.top() && placed.bottom() <= limit.bottom()));
}

// Builds text such as QLabel "Plan" named Monthly plan 120x18, so a failure shows which part is
// cut.
QString widgetDescription(const QWidget& widget) {
    QString text = widget.metaObject()->className();
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        text += " \"" + label->text() + '"';
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
        text += " \"" + button->text() + '"';
    } else if (const auto* box = qobject_cast<const QComboBox*>(&widget)) {
        text += " \"" + box->currentText() + '"';
    }
    if (!widget.accessibleName().isEmpty()) {
        text += " named " + widget.accessibleName();
    }
    return text + QStringLiteral(" %1x%2").arg(widget.width()).arg(widget.height());
}

// The size at which the widget shows all it holds: a label's whole text (a wrapping one on as
// many lines as it needs at its width), a button's whole text, a drop-down's text and arrow,
// its layout's items each at least at their own minimum, and never less than a minimum it was
// given. App names alone may end in "…".
QSize neededSize(const QWidget& widget) {
    // Starts from the explicit minimum, so the result never falls below it.
    QSize needed = widget.minimumSize();
    if (const QLayout* layout = widget.layout()) {
        needed = needed.expandedTo(layout->totalMinimumSize());
        // A layout whose height depends on width can need more height at the widget's current
        // width than its plain minimum gives.
        if (layout->hasHeightForWidth()) {
            needed.setHeight(
                std::max(needed.height(), layout->totalMinimumHeightForWidth(widget.width())));
        }
    }
    // Labels of this type may shorten their text, so only the layout and the explicit minimum
    // count for them.
    if (qobject_cast<const ElidedLabel*>(&widget) != nullptr) {
        return needed;
    }
    const auto* label = qobject_cast<const QLabel*>(&widget);
    // A wrapping label may use any width, so only the height its text needs at its current width
    // is checked.
    if (label != nullptr && label->wordWrap()) {
        needed.setHeight(std::max(needed.height(), label->heightForWidth(label->width())));
    } else if (label != nullptr || qobject_cast<const QComboBox*>(&widget) != nullptr) {
        // A non-wrapping label or a combo box must show its whole text, and for a combo box its
        // arrow too, which the minimum size hint covers.
        needed = needed.expandedTo(widget.minimumSizeHint());
    } else if (qobject_cast<const QAbstractButton*>(&widget) != nullptr &&
               widget.layout() == nullptr) {
        // Its whole text: some buttons shorten theirs rather than widen a row.
        needed = needed.expandedTo(widget.sizeHint());
    }
    return needed;
}

// What the person cannot see whole in the window: each visible part outside the window (or,
// in a scroll area, outside its view across) or smaller than it needs.
QStringList cutParts(QWidget& window) {
    QStringList cut;
    // Uses the screen the window is on, minus areas the system reserves, such as a menu bar or
    // dock.
    const QSize screen = window.screen()->availableGeometry().size();
    if (window.width() > screen.width() || window.height() > screen.height()) {
        cut << QStringLiteral("the window, larger than the screen's %1x%2")
                   .arg(screen.width())
                   .arg(screen.height());
    }
    // The window itself is put first, so its own size is checked against what its layout needs.
    QList<QWidget*> parts = window.findChildren<QWidget*>();
    parts.prepend(&window);
    for (QWidget* part : parts) {
        // Hidden parts are skipped. So are child widgets that are separate windows, such as
        // popups, because they do not lie inside this window.
        if (part != &window && (!part->isVisibleTo(&window) || part->isWindow())) {
            continue;
        }
        const PlacedBounds bounds = placedBounds(*part, window);
        if (!liesWithin(bounds)) {
            cut << widgetDescription(*part) + QStringLiteral(" at %1,%2 outside %3x%4")
                                                  .arg(bounds.placed.x())
                                                  .arg(bounds.placed.y())
                                                  .arg(bounds.limit.width())
                                                  .arg(bounds.limit.height());
        }
        const QSize needed = neededSize(*part);
        // A part can be reported twice, once for its placement and once for its size.
        if (part->width() < needed.width() || part->height() < needed.height()) {
            cut << widgetDescription(*part) +
                       QStringLiteral(" needs %1x%2").arg(needed.width()).arg(needed.height());
        }
    }
    return cut;
}

// Each window of the program, shown as a person meets it, at the desktop fonts of 10, 12 and
// 14 points.
class WindowFontSizesTests : public ::testing::TestWithParam<std::tuple<ShownWindow, int>> {
protected:
    // The window on screen; null when it could not be shown.
    QWidget* open(ShownWindow window) {
        // Returns null only from appPicker, when its Add button is not found, or for a value
        // outside the enum.
        switch (window) {
            case ShownWindow::settingsPlan:
                return settingsOn(SettingsTab::plan);
            case ShownWindow::settingsRules:
                return settingsOn(SettingsTab::rules);
            case ShownWindow::settingsApps:
                return settingsOn(SettingsTab::apps);
            case ShownWindow::settingsLog:
                return settingsOn(SettingsTab::log);
            case ShownWindow::settingsAbout:
                return settingsOn(SettingsTab::about);
            case ShownWindow::onboarding:
                return show(std::make_unique<OnboardingView>(*engine, [] {}));
            case ShownWindow::panel:
                return panel();
            case ShownWindow::appPicker:
                return appPicker();
            case ShownWindow::detailSheet:
                return detailSheet();
            case ShownWindow::toast:
                return toast();
        }
        return nullptr;
    }

    // Replacing owned deletes any window shown before. Settling lets the new window lay itself out
    // before it is measured.
    QWidget* show(std::unique_ptr<QWidget> window) {
        owned = std::move(window);
        owned->show();
        testing::settle();
        return owned.get();
    }

    QWidget* settingsOn(SettingsTab tab) {
        // The shared navigation is set before the view is built, so the view opens on this tab.
        // TearDown puts it back to the plan tab for the next test.
        SettingsNavigation::shared().setTab(tab);
        return show(std::make_unique<SettingsView>(*engine, links));
    }

    QWidget* panel() {
        // The panel is shown by popUp against a 24x24 anchor at the top centre of the primary
        // screen, like a menu bar icon, not by show().
        auto window = std::make_unique<MenuBarExtraWindow>(*engine, recorded.actions(*engine),
                                                           network, links);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        window->popUp(QRect(screen.center().x(), screen.top(), 24, 24));
        owned = std::move(window);
        testing::settle();
        return owned.get();
    }

    QWidget* appPicker() {
        SettingsNavigation::shared().setTab(SettingsTab::apps);
        auto* settings = show(std::make_unique<SettingsView>(*engine, links));
        // show() returns the pointer it was given, so this cast to SettingsView holds.
        auto* view = static_cast<SettingsView*>(settings);
        auto* add =
            testing::named<QAbstractButton>(*view->appsTab(), "Add an app to the policy list");
        if (add == nullptr) {
            return nullptr;
        }
        // Clicking Add opens the picker. The picker belongs to the Apps tab, not to owned.
        add->click();
        testing::settle();
        return view->appsTab()->picker();
    }

    QWidget* detailSheet() {
        auto* view = static_cast<SettingsView*>(settingsOn(SettingsTab::apps));
        // The settings view reacts to the engine's detail app and shows the sheet once events
        // settle.
        engine->setDetailApp("Google Chrome");
        testing::settle();
        return view->detailSheet();
    }

    // The card with the widest row of answers: three in one row.
    QWidget* toast() {
        // 21 of a 30 GB plan used.
        BudgetStatus budget;
        budget.usedBytes = 21 * GB;
        budget.planBytes = 30 * GB;
        return show(
            std::make_unique<ToastView>(NotificationComposer::loopBreakerPlan(
                                            "Google Chrome Helper (Renderer)", 3, 900 * MB, budget),
                                        nullptr, nullptr));
    }

    // Clears the shared state this fixture changes, so each test starts on the plan tab with no
    // detail app. The window in owned is destroyed afterwards, with the members.
    void TearDown() override {
        engine->setDetailApp(std::nullopt);
        SettingsNavigation::shared().setTab(SettingsTab::plan);
        testing::settle();
    }

    // Members are built in order, so the locale and font size are set before the engine and
    // windows exist. owned is declared last, so it is destroyed first, before the engine its
    // window uses.
    testing::ScopedLocale english{QLocale(QLocale::English, QLocale::UnitedStates)};
    ScopedApplicationFontSize font{std::get<1>(GetParam())};
    EngineHarness harness;
    std::unique_ptr<TollwardEngine> engine = engineShowingEverything(harness);
    testing::RecordingPanelActions recorded;
    testing::RecordingNetworkSettings network;
    testing::RecordingUrlOpener links;
    std::unique_ptr<QWidget> owned;
};

TEST_P(WindowFontSizesTests, NothingIsCutAndTheWindowFitsTheScreen) {
    // Each failure lists every cut part, because the whole list is compared with an empty one.
    const auto [which, points] = GetParam();
    QWidget* window = open(which);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(cutParts(*window), QStringList());
    // Pictures are saved only at the largest of the three sizes.
    if (points == 14) {
        testing::savePicture(*window, QString::fromStdString("font-14-" + windowName(which)));
    }
}

// Ten windows times three font sizes gives thirty cases, named like PanelAt12Points.
INSTANTIATE_TEST_SUITE_P(
    Windows, WindowFontSizesTests,
    ::testing::Combine(::testing::Values(ShownWindow::settingsPlan, ShownWindow::settingsRules,
                                         ShownWindow::settingsApps, ShownWindow::settingsLog,
                                         ShownWindow::settingsAbout, ShownWindow::onboarding,
                                         ShownWindow::panel, ShownWindow::appPicker,
                                         ShownWindow::detailSheet, ShownWindow::toast),
                       ::testing::Values(10, 12, 14)),
    [](const ::testing::TestParamInfo<std::tuple<ShownWindow, int>>& shown) {
        return windowName(std::get<0>(shown.param)) + "At" +
               std::to_string(std::get<1>(shown.param)) + "Points";
    });

// At the font the sizes were drawn for, a window whose content fits keeps its drawn size: the
// settings window, the app picker, the detail sheet, the widths of the panel (with its edge) and
// of a toast, and the height of onboarding (whose usage-profile choices need more than its drawn
// width beside their row's label).
QSize drawnSize(ShownWindow window) {
    // A dimension of -1 is not checked. Among the windows instantiated below, only the toast
    // reaches the default case. The panel's 342 is two more than the toast's 340.
    switch (window) {
        case ShownWindow::settingsPlan:
            return {520, 480};
        case ShownWindow::onboarding:
            return {-1, 580};
        case ShownWindow::appPicker:
            return {460, 380};
        case ShownWindow::detailSheet:
            return {460, 440};
        case ShownWindow::panel:
            return {342, -1};
        default:
            return {340, -1};
    }
}

using WindowDrawnSizesTests = WindowFontSizesTests;

// Each dimension is compared only when drawnSize gives it as positive.
TEST_P(WindowDrawnSizesTests, AtTheReferenceFontAWindowKeepsItsDrawnSize) {
    QWidget* window = open(std::get<0>(GetParam()));
    ASSERT_NE(window, nullptr);
    const QSize drawn = drawnSize(std::get<0>(GetParam()));
    if (drawn.width() > 0) {
        EXPECT_EQ(window->width(), drawn.width());
    }
    if (drawn.height() > 0) {
        EXPECT_EQ(window->height(), drawn.height());
    }
}

// Six cases, all at the one reference size, so each is named by its window alone.
INSTANTIATE_TEST_SUITE_P(
    Windows, WindowDrawnSizesTests,
    ::testing::Combine(::testing::Values(ShownWindow::settingsPlan, ShownWindow::onboarding,
                                         ShownWindow::appPicker, ShownWindow::detailSheet,
                                         ShownWindow::panel, ShownWindow::toast),
                       ::testing::Values(static_cast<int>(WindowSizing::referencePointSize))),
    [](const ::testing::TestParamInfo<std::tuple<ShownWindow, int>>& shown) {
        return windowName(std::get<0>(shown.param));
    });

// Whether the person sees all of `widget`, with no part of it scrolled or cut out of view.
bool wholeInView(const QWidget& widget) {
    // A part clipped by a parent or scrolled out of the viewport has a visible region smaller than
    // its rectangle. A hidden widget never counts as whole.
    return widget.isVisible() && widget.visibleRegion() == QRegion(widget.rect());
}

// At a font so large that the picker's drawn height no longer fits the screen, its list, which
// scrolls itself, gives up height before the filter and Cancel leave the view.
using LargeFontPickerTests = WindowFontSizesTests;

TEST_P(LargeFontPickerTests, TheFilterAndCancelStayInView) {
    QWidget* picker = open(ShownWindow::appPicker);
    ASSERT_NE(picker, nullptr);
    // Requires that the picker's drawn height of 380, scaled to this font, exceeds the screen's
    // available height. Otherwise the test would not exercise the shrinking list, so it fails
    // instead.
    ASSERT_GT(WindowSizing::scaled(380, QApplication::font()),
              picker->screen()->availableGeometry().height());
    auto* filter = testing::named<QLineEdit>(*picker, "Filter");
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(wholeInView(*filter));
    const auto buttons = picker->findChildren<QPushButton*>();
    // Cancel is found by its shown text, since it is looked up among push buttons rather than by
    // accessible name.
    const auto cancel = std::find_if(buttons.begin(), buttons.end(), [](const QPushButton* button) {
        return button->text() == "Cancel";
    });
    ASSERT_NE(cancel, buttons.end());
    EXPECT_TRUE(wholeInView(**cancel));
    testing::savePicture(*picker, "font-24-AppPicker");
}

// A single case at 24 points, named AppPickerAt24Points.
INSTANTIATE_TEST_SUITE_P(Windows, LargeFontPickerTests,
                         ::testing::Values(std::make_tuple(ShownWindow::appPicker, 24)),
                         [](const ::testing::TestParamInfo<std::tuple<ShownWindow, int>>& shown) {
                             return "AppPickerAt" + std::to_string(std::get<1>(shown.param)) +
                                    "Points";
                         });

}  // namespace
}  // namespace tollward
