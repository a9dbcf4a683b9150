/*
 * Checks that what a person sees in the panel, budget row, toast, settings tabs, dialogs, detail
 * sheet and onboarding stands out enough from what it is drawn on, in the default palette and in a
 * dark one. drawnTexts walks a window's labels and buttons and pairs each text colour with a
 * background chosen by widget kind. expectReadable then compares the shown colour against that
 * background using Contrast::ratio and the Contrast::forText threshold. The symbol checks grab
 * widgets and count pixels that differ from each row's left-edge colour by at least
 * Contrast::forSymbols. From that count they tell a black-square test icon theme apart from the
 * bundled symbols. Every check follows settle, and the shared settings tab is set back to plan
 * afterwards.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TollwardUI/AppDetail/AppPicker.hpp"
#include "TollwardUI/AppDetail/AppPolicyEditor.hpp"
#include "TollwardUI/AppDetail/DetailSheet.hpp"
#include "TollwardUI/Kit/Contrast.hpp"
#include "TollwardUI/Kit/Labels.hpp"
#include "TollwardUI/Kit/LinkButton.hpp"
#include "TollwardUI/Kit/PageTabs.hpp"
#include "TollwardUI/Kit/SymbolButton.hpp"
#include "TollwardUI/MenuBar/BudgetRow.hpp"
#include "TollwardUI/MenuBar/MenuBarExtraWindow.hpp"
#include "TollwardUI/Settings/OnboardingView.hpp"
#include "TollwardUI/Settings/PlanTab.hpp"
#include "TollwardUI/Settings/SettingsNavigation.hpp"
#include "TollwardUI/Settings/SettingsView.hpp"
#include "TollwardUI/Toasts/ToastButton.hpp"
#include "TollwardUI/Toasts/ToastView.hpp"
#include "tests/TollwardUI/DrawnFace.hpp"
#include "tests/TollwardUI/MenuBar/PanelFixture.hpp"
#include "tests/TollwardUI/Palettes.hpp"
#include "tests/TollwardUI/ScopedIconTheme.hpp"
#include "tests/TollwardUI/SettingsWindowFixture.hpp"
#include "tests/support/ByteUnits.hpp"
#include "tests/support/EngineBuilder.hpp"
#include "tests/support/EngineTestAccess.hpp"
#include "tests/support/ScriptedExplanationFetcher.hpp"
#include "tests/support/qt/RecordingUrlOpener.hpp"

namespace tollward {
namespace {

using testing::EngineBuilder;
using testing::EngineHarness;
using testing::GB;
using testing::MB;

// What a text is drawn on: the nearest surface that fills its background.
QColor behind(const QWidget& widget) {
    // The search starts at the widget itself and climbs parents. The first widget that fills its
    // background, or is a window, supplies its background-role colour. For example, a label in a
    // frame that fills nothing, inside a window, gets the window's background colour.
    for (const QWidget* surface = &widget; surface != nullptr; surface = surface->parentWidget()) {
        if (surface->autoFillBackground() || surface->isWindow()) {
            return surface->palette().color(surface->backgroundRole());
        }
    }
    return widget.palette().color(QPalette::Window);
}

// A text paired with its colour and the colour behind it. An invalid background means it could not
// be found.
struct DrawnText {
    QString text;
    QColor colour;
    QColor background;
};

// Every text a person sees in the window (and its dialogs), in the colour it is drawn in, on
// what it is drawn on. Disabled controls are left out: they are meant to step back.
std::vector<DrawnText> drawnTexts(QWidget& window) {
    std::vector<DrawnText> result;
    // isVisibleTo is relative to the window, so widgets of a window that is not on screen still
    // count. Disabled widgets are excluded.
    const auto shown = [&window](const QWidget* widget) {
        return widget->isVisibleTo(&window) && widget->isEnabled();
    };
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (shown(label) && !label->text().isEmpty()) {
            result.push_back(
                {label->text(), label->palette().color(label->foregroundRole()), behind(*label)});
        }
    }
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (!shown(button) || button->text().isEmpty()) {
            continue;
        }
        const QPalette& colours = button->palette();
        // The program's own button kinds are tried first: a qobject_cast to a base class also
        // succeeds for its subclasses, so tried later they could be taken for a plain tool or push
        // button.
        if (const auto* link = qobject_cast<LinkButton*>(button)) {
            // A link draws its own colour on the surface behind it.
            result.push_back({button->text(), link->textColour(), behind(*button)});
        } else if (const auto* answer = qobject_cast<ToastButton*>(button)) {
            // A toast button reports its own face, which is used as the background.
            result.push_back({button->text(), answer->textColour(), answer->face()});
        } else if (const auto* tool = qobject_cast<QToolButton*>(button)) {
            // An auto-raise tool button draws no face of its own at rest, so its text sits on the
            // surface behind it. Other tool buttons sit on the palette's Button colour.
            result.push_back(
                {button->text(), colours.color(QPalette::ButtonText),
                 tool->autoRaise() ? behind(*button) : colours.color(QPalette::Button)});
        } else if (auto* push = qobject_cast<QPushButton*>(button)) {
            // On the face its style draws, read where its text is.
            result.push_back({button->text(), colours.color(QPalette::ButtonText),
                              testing::drawnFace(push->grab().toImage(), push->rect(), *push)});
        } else {
            // Remaining buttons, such as check boxes, draw their text in the foreground role on
            // the surface behind them.
            result.push_back(
                {button->text(), colours.color(button->foregroundRole()), behind(*button)});
        }
    }
    return result;
}

// Every text of the window reads on what it is drawn on; `view` names it in failures.
void expectReadable(QWidget& window, const std::string& view, const char* palette) {
    const std::vector<DrawnText> texts = drawnTexts(window);
    // An empty list means the search found nothing, which would make the loop below pass
    // vacuously.
    EXPECT_FALSE(texts.empty()) << view;
    for (const DrawnText& drawn : texts) {
        // ASSERT stops this helper at the first text whose background could not be read, since a
        // ratio against an invalid colour means nothing.
        ASSERT_TRUE(drawn.background.isValid())
            << view << ": \"" << drawn.text.toStdString() << "\" not found where it is drawn";
        // The colour Contrast::over gives for the text on its background is compared, rather than
        // the raw text colour.
        const QColor shown = Contrast::over(drawn.colour, drawn.background);
        EXPECT_GE(Contrast::ratio(shown, drawn.background), Contrast::forText)
            << view << " in the " << palette << " palette: \"" << drawn.text.toStdString()
            << "\" in " << shown.name().toStdString() << " on "
            << drawn.background.name().toStdString();
    }
}

struct NamedPalette {
    const char* name;
    QPalette palette;
};

// The palette the application has by default, and a dark one.
std::vector<NamedPalette> palettes() {
    // "light" is whatever application palette is in effect when this is called.
    return {{"light", QApplication::palette()}, {"dark", testing::darkScheme.palette()}};
}

// A cycle running out before its end, with gaps it could not measure.
BudgetStatus runningOut() {
    // 29 GB of a 30 GB plan used, 19 days left, exhaustion projected before the cycle ends, and
    // two gaps. This gives the row its warning lines.
    BudgetStatus status;
    status.usedBytes = 29 * GB;
    status.planBytes = 30 * GB;
    status.cycleStart = Date::fromUnixTime(1708819200.0);
    status.cycleEnd = Date::fromUnixTime(1711324800.0);
    status.daysRemaining = 19;
    status.projectedExhaustion = Date::fromUnixTime(1709640000.0);
    status.unmeasuredGaps = 2;
    return status;
}

// A persistent notification with three actions, so the toast shows answer buttons whose colours
// are checked too.
NotificationPlan warning() {
    return {NotificationStyle::persistent,
            "Dropbox is using a lot of data",
            "12.0 MB in 1min",
            "Over your 10 MB rule",
            {NotificationAction::snooze, NotificationAction::suspend, NotificationAction::view},
            {"Dropbox"}};
}

TEST(ColouredTextTests, ThePanelAndToastsReadInTheLightAndTheDarkPalette) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // A fixed English locale keeps the texts and number formats the same from one run to the next.
    const testing::ScopedLocale locale{english};
    for (const NamedPalette& named : palettes()) {
        // The palette is set for this iteration only. The engine and every widget are made after
        // it, so they start in it.
        const testing::ScopedPalette palette(named.palette);
        EngineHarness harness;
        testing::nameInterfaces(harness);
        const Date now = harness.clock.now();
        TollwardSettings settings = testing::settingsWithRule(60, 10 * testing::MiB);
        settings.profiles.push_back(PlanProfile::makeAdditional("Travel SIM"));
        LivenessStats liveness;
        liveness.totalTollwardedSeconds = 26 * 3600;
        liveness.triggerCount = 3;
        liveness.recentPeaks = {{"Dropbox", 14 * MB, "1min", now.adding(-3600)}};
        // The state is chosen to bring up as many coloured parts of the panel as possible: a
        // hotspot, a budget, a chronic app, a suspended app, liveness figures, an idle tether
        // interface and an available update.
        const auto engine =
            EngineBuilder()
                .running(true)
                .status(testing::hotspot())
                .settings(settings)
                .budget(testing::budgetOf(3 * 1024, 2200))
                .usage({{"Dropbox", 12 * MB, {401}},
                        {"Safari", 7 * MB, {402}},
                        {"Slack", 2 * MB, {404}},
                        {"mDNSResponder", MB / 2, {405}},
                        {"cloudd", MB / 4, {406}},
                        {"nsurlsessiond", MB / 8, {407}}})
                .chronic({"Safari"})
                .suspended({SuspendedApp("Backup Agent", {501}, 9 * MB, now.adding(-600))})
                .liveness(liveness)
                .idleTetherInterface("en7")
                .availableUpdate({"2.4.1", "https://tollward.example/download"})
                .build(harness);
        // A snoozed app adds another row state to check.
        engine->snooze("Slack", 15.0);
        testing::RecordingPanelActions recorded;
        testing::RecordingNetworkSettings network;
        testing::RecordingUrlOpener links;
        MenuBarExtraWindow panel(*engine, recorded.actions(*engine), network, links);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // Opens the panel under a 24×24 rect at the top centre of the primary screen, as from a
        // menu bar icon.
        panel.popUp(QRect(screen.center().x(), screen.top(), 24, 24));
        testing::settle();
        // Opening Dropbox's explanation adds its texts to what is checked.
        QTest::mouseClick(testing::named<QAbstractButton>(panel.content(), "Explain Dropbox"),
                          Qt::LeftButton);
        testing::settle();
        expectReadable(panel, "the panel", named.name);
        testing::savePicture(panel, QStringLiteral("menu-panel-colours-") + named.name);
        panel.close();

        // The budget's coloured lines: today ahead of its pace, over it, and a plan running out.
        for (const DailyBudgetStatus& today :
             {DailyBudgetStatus{700 * MB, 800 * MB}, DailyBudgetStatus{900 * MB, 800 * MB}}) {
            // The two days are 700 MB against 800 MB and 900 MB against 800 MB: ahead of pace and
            // over it. The picture names end in 700 and 900.
            testing::PanelFrame frame(new BudgetRow(runningOut(), today, nullptr, english));
            expectReadable(frame.widget(), "the budget row", named.name);
            testing::savePicture(frame.widget(), QStringLiteral("budget-row-colours-%1-%2")
                                                     .arg(named.name)
                                                     .arg(today.usedTodayBytes / MB));
        }

        // The toast is checked as its own window, outside the panel.
        ToastView toast(warning(), {}, {});
        toast.show();
        testing::settle();
        expectReadable(toast, "a toast", named.name);
        testing::savePicture(toast, QStringLiteral("toast-colours-") + named.name);
    }
}

TEST(ColouredTextTests, SettingsDetailAndOnboardingReadInTheLightAndTheDarkPalette) {
    for (const NamedPalette& named : palettes()) {
        const testing::ScopedPalette palette(named.palette);
        EngineHarness harness;
        const Date now = harness.clock.now();
        TollwardSettings settings;
        // An enforcing rule is added to the default ones, and kill is chosen as the action, so the
        // rules tab shows those states.
        auto rules = settings.rules();
        rules.push_back(
            {"0D4C6C2B-6A0E-4A3B-9E52-1D1E4B1C9F01", 300, 40 * MB, ActionLevel::enforce, true});
        settings.setRules(rules);
        settings.enforcementAction = EnforcementAction::kill;
        settings.profiles.push_back(PlanProfile::makeAdditional("Travel SIM"));
        settings.appPolicies = AppPolicyTable({{"Google Chrome", AppPolicy::always}});
        const auto fetcher = std::make_shared<testing::ScriptedExplanationFetcher>();
        // Events of three kinds give the log tab differently coloured lines.
        const auto engine =
            EngineBuilder()
                .settings(settings)
                .budget(BudgetStore(30.0, 1, {{"2024-03-02", 5 * GB}, {"2024-03-14", 7 * GB}},
                                    -static_cast<std::int64_t>(3 * GB / 2), std::nullopt, 1,
                                    Date::fromUnixTime(1710400000.0)))
                .events({TollwardEvent(now, TollwardEvent::Kind::enforced, "Dropbox paused"),
                         TollwardEvent(now.adding(-300), TollwardEvent::Kind::warning,
                                       "/usr/sbin/netstat timed out"),
                         TollwardEvent(now.adding(-600), TollwardEvent::Kind::info, "Started")})
                .explain(ExplainContext{fetcher})
                .build(harness);
        // Usage for mystery-agent, which has no policy, makes a lookup possible in the detail
        // sheet.
        EngineTestAccess::recordUsage(
            *engine, now.adding(-120),
            {{"Google Chrome", 380 * MB, {101}}, {"mystery-agent", 12 * MB, {103}}});
        testing::RecordingUrlOpener links;
        SettingsView view(*engine, links);
        view.show();
        testing::settle();
        // Every settings tab is checked, named by its raw value in failures.
        for (const SettingsTab tab : allSettingsTabs) {
            SettingsNavigation::shared().setTab(tab);
            testing::settle();
            expectReadable(view, std::string(rawValue(tab)), named.name);
        }

        SettingsNavigation::shared().setTab(SettingsTab::plan);
        testing::settle();
        // The confirmation is checked as its own window and then rejected, so no choice is
        // applied.
        testing::named<QAbstractButton>(*view.planTab(), "Re-derive limits from plan")->click();
        testing::settle();
        expectReadable(*view.planTab()->confirmation(), "the re-derive confirmation", named.name);
        view.planTab()->confirmation()->reject();

        SettingsNavigation::shared().setTab(SettingsTab::apps);
        testing::settle();
        testing::named<QAbstractButton>(*view.appsTab(), "Add an app to the policy list")->click();
        testing::settle();
        expectReadable(*view.appsTab()->picker(), "the app picker", named.name);
        view.appsTab()->picker()->reject();

        // A lookup that failed, in the detail sheet.
        engine->setDetailApp("mystery-agent");
        testing::settle();
        // The failure is scripted before Allow is pressed; draining the executor then runs the
        // failing lookup.
        fetcher->script(ExplainError::unavailable());
        testing::named<QAbstractButton>(*view.detailSheet(), "Look up mystery-agent online")
            ->click();
        testing::settle();
        testing::named<QAbstractButton>(*view.detailSheet(), "Allow online app lookups")->click();
        harness.executor.runUntilIdle();
        testing::settle();
        expectReadable(*view.detailSheet(), "the detail sheet", named.name);
        testing::savePicture(*view.detailSheet(), QStringLiteral("detail-colours-") + named.name);
        engine->setDetailApp(std::nullopt);
        testing::settle();

        // A separate harness gives an engine in first-run state for onboarding; its callback does
        // nothing.
        EngineHarness firstRun;
        const auto fresh = firstRun.makeEngine();
        OnboardingView onboarding(*fresh, [] {});
        onboarding.show();
        testing::settle();
        expectReadable(onboarding, "onboarding", named.name);
        // Leaves the shared tab on plan for the next palette and for later tests.
        SettingsNavigation::shared().setTab(SettingsTab::plan);
    }
}

// How much of a symbol, drawn in the area of the picture, stands out from what it is drawn on:
// the colour at the area's left edge in each row.
int standingPixels(const QImage& picture, const QRect& area) {
    // Each row's background is taken from the area's left-edge pixel, so the area must begin on
    // the surface and not on the symbol. Every pixel in the row that reaches Contrast::forSymbols
    // against it counts.
    int standing = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QColor background = picture.pixelColor(area.left(), y);
        for (int x = area.left(); x <= area.right(); ++x) {
            standing +=
                Contrast::ratio(picture.pixelColor(x, y), background) >= Contrast::forSymbols ? 1
                                                                                              : 0;
        }
    }
    return standing;
}

// The symbol shows, and it is the theme's (a black square, all of it standing out) or not.
void expectSymbol(int standing, QSize iconSize, bool themed, const QString& what) {
    // For a 16×16 icon the area is 256. It must show at least 12 standing pixels (256 / 20). It
    // counts as themed only at 204 or more (256 × 4 / 5). Only a solid square drawn over the whole
    // icon reaches that.
    const int area = iconSize.width() * iconSize.height();
    EXPECT_GE(standing, area / 20) << what.toStdString() << ": hardly shows";
    EXPECT_EQ(standing >= area * 4 / 5, themed)
        << what.toStdString() << ": " << standing << " of " << area << " pixels stand out";
}

// Every button of the window that shows only a symbol shows it on what it is drawn on; the
// count of them.
int expectSymbolButtonsShow(QWidget& window, bool themed) {
    // One grab of the whole window. Each button's rect is mapped into window coordinates so it can
    // be read from that picture.
    const QImage picture = window.grab().toImage();
    int seen = 0;
    for (const QToolButton* button : window.findChildren<QToolButton*>()) {
        // Only visible tool buttons that have no text and do have an icon count as symbol-only.
        // The count is returned so callers can check that the expected buttons were found.
        if (button->isVisibleTo(&window) && button->text().isEmpty() && !button->icon().isNull()) {
            const QRect area(button->mapTo(&window, QPoint(0, 0)), button->size());
            expectSymbol(standingPixels(picture, area), button->iconSize(), themed,
                         button->accessibleName());
            ++seen;
        }
    }
    return seen;
}

// Every tab's symbol shows on the face the style draws the tab with.
void expectTabSymbolsShow(QTabWidget& tabs, bool themed) {
    QTabBar& bar = *tabs.tabBar();
    const QImage picture = bar.grab().toImage();
    for (int index = 0; index < bar.count(); ++index) {
        const QRect tab = bar.tabRect(index);
        // The symbol on the face, with a rim of the face around it.
        QImage drawn(bar.iconSize() + QSize(2, 2), QImage::Format_ARGB32);
        // The face colour is sampled three pixels in from the tab's left edge at mid height.
        drawn.fill(picture.pixelColor(tab.left() + 3, tab.center().y()));
        QPainter painter(&drawn);
        // Draws the icon inside the rim.
        bar.tabIcon(index).paint(&painter, drawn.rect().adjusted(1, 1, -1, -1));
        painter.end();
        expectSymbol(standingPixels(drawn, drawn.rect()), bar.iconSize(), themed,
                     bar.tabText(index) + " tab");
    }
}

// The program's own symbols (the rows' buttons, the tabs) show in a light and a dark palette
// whatever the icon theme: the theme's icons where they stand out, else the bundled ones.
TEST(ColouredTextTests, OwnSymbolsShowInTheLightAndTheDarkPaletteWithAnyIconTheme) {
    for (const NamedPalette& named : palettes()) {
        for (const testing::IconTheme iconTheme :
             {testing::IconTheme::none, testing::IconTheme::blackSquares}) {
            SCOPED_TRACE(::testing::Message()
                         << named.name << " palette, icon theme " << static_cast<int>(iconTheme));
            // Black squares stand out on a light window only.
            const bool themed = iconTheme == testing::IconTheme::blackSquares &&
                                Contrast::ratio(Qt::black, named.palette.color(QPalette::Window)) >=
                                    Contrast::forSymbols;
            // Set before the engine and view are made, so they start with this theme and palette.
            const testing::ScopedIconTheme icons(iconTheme);
            const testing::ScopedPalette palette(named.palette);
            EngineHarness harness;
            TollwardSettings settings = testing::settingsWithRule(60, 10 * testing::MiB);
            settings.appPolicies = AppPolicyTable({{"Google Chrome", AppPolicy::always}});
            const auto engine = EngineBuilder().settings(settings).build(harness);
            EngineTestAccess::recordUsage(*engine, harness.clock.now().adding(-120),
                                          {{"mystery-agent", 12 * MB, {103}}});
            testing::RecordingUrlOpener links;
            SettingsView view(*engine, links);
            view.show();
            testing::settle();
            expectTabSymbolsShow(*view.tabs(), themed);
            // A rule row's Delete; an app row's Details and Remove.
            for (const auto& [tab, buttons] :
                 {std::pair{SettingsTab::rules, 1}, std::pair{SettingsTab::apps, 2}}) {
                SettingsNavigation::shared().setTab(tab);
                testing::settle();
                EXPECT_EQ(expectSymbolButtonsShow(view, themed), buttons) << rawValue(tab);
            }
            testing::named<QAbstractButton>(*view.appsTab(), "Add an app to the policy list")
                ->click();
            testing::settle();
            EXPECT_EQ(expectSymbolButtonsShow(*view.appsTab()->picker(), themed), 1)
                << "the app picker's Details";
            view.appsTab()->picker()->reject();
            // Leaves the shared tab on plan for the next pass.
            SettingsNavigation::shared().setTab(SettingsTab::plan);
        }
    }
}

// A desktop that turns dark while the program runs: a coloured text and the symbols made for
// the light palette take shades that read on the dark one.
TEST(ColouredTextTests, ButtonTextAndSymbolsFollowAPaletteThatChanges) {
    // No icon theme, so the bundled symbols are drawn.
    const testing::ScopedIconTheme icons(testing::IconTheme::none);
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* remove = new QPushButton("Delete this profile");
    // A red text colour set while the light palette is in effect.
    Labels::setTextColour(*remove, Style::colour(Style::Colour::red));
    layout->addWidget(remove);
    auto* symbol = new SymbolButton("minus.circle", "Remove");
    layout->addWidget(symbol);
    auto* tabs = new PageTabs;
    tabs->addPage(new QWidget, "list.bullet", "Log");
    layout->addWidget(tabs);
    window.show();
    testing::settle();

    // The palette turns dark after the widgets are shown, so they must react to the change rather
    // than be created in it.
    const testing::ScopedPalette dark(testing::darkScheme.palette());
    testing::settle();
    // The face is read from a grab, so that the text colour is judged against what the style
    // actually draws.
    const QColor face = testing::drawnFace(remove->grab().toImage(), remove->rect(), *remove);
    ASSERT_TRUE(face.isValid());
    EXPECT_GE(Contrast::ratio(remove->palette().color(QPalette::ButtonText), face),
              Contrast::forText);
    const QRect area(symbol->mapTo(&window, QPoint(0, 0)), symbol->size());
    // themed is false here: with no icon theme, the bundled symbol must show without passing as a
    // black square.
    expectSymbol(standingPixels(window.grab().toImage(), area), symbol->iconSize(), false,
                 "the symbol");
    expectTabSymbolsShow(*tabs, false);
}

}  // namespace
}  // namespace tollward
