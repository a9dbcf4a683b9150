/*
 * A dialog that edits the active plan profile before first use and previews the rules that will be
 * derived from it. The fields commit through PlanFields and the usage choices through
 * ProfileEdits, both keyed by boundID_. Every commit and every change to the engine's settings
 * reruns refresh, which refills the fields, checks the matching choice and rewrites the preview
 * lines. start runs once: it rederives the rules, marks the settings onboarded and then calls
 * onFinish_.
 */
#include "TollwardUI/Settings/OnboardingView.hpp"

#include <QButtonGroup>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "TollwardCore/Storage/RuleDerivation.hpp"
#include "TollwardUI/Kit/EntryField.hpp"
#include "TollwardUI/Kit/FormWidgets.hpp"
#include "TollwardUI/Kit/Labels.hpp"
#include "TollwardUI/Kit/LocaleNumbers.hpp"
#include "TollwardUI/Kit/QtText.hpp"
#include "TollwardUI/Kit/WindowBody.hpp"
#include "TollwardUI/Kit/WindowPresentation.hpp"
#include "TollwardUI/Kit/WindowSizing.hpp"
#include "TollwardUI/Runtime/QueuedRebuild.hpp"
#include "TollwardUI/Settings/OnboardingPreview.hpp"
#include "TollwardUI/Settings/PlanFields.hpp"
#include "TollwardUI/Settings/PlanPresentation.hpp"
#include "TollwardUI/Settings/ProfileEdits.hpp"

namespace tollward {

namespace {

// A label in a quieter text tone, empty until its text is set.
QLabel* secondary(Style::TextStyle style, Style::Hierarchy tone = Style::Hierarchy::secondary) {
    QLabel* label = Labels::plain({}, style);
    Labels::setTextColour(*label, Labels::tone(tone, label->palette()));
    return label;
}

}  // namespace

OnboardingView::OnboardingView(TollwardEngine& engine, std::function<void()> onFinish,
                               QWidget* parent)
    : QDialog(parent), engine_(engine), onFinish_(std::move(onFinish)) {
    setAccessibleName("Onboarding");
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(22, 22, 22, 0);
    layout->setSpacing(18);
    layout->addWidget(header());
    // form() and preview() create the member widgets that refresh writes to, so both must run
    // before refresh.
    layout->addWidget(form());
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);
    layout->addWidget(preview());
    layout->addStretch(1);
    // footer() creates start_, which setDefault needs below.
    QWidget* below = footer();
    // Filled first, so that the window is sized for the preview's lines.
    refresh();
    // The button stays in view where the rest scrolls on a short screen.
    new WindowBody(*this, content, {460, 580}, WindowBody::Resizing::fixed, below);
    // Only a button already inside the dialog becomes its default for good: one made default
    // earlier stops being it once the focus has passed over it and left.
    start_->setDefault(true);

    QueuedRebuild::onEngineChanges(engine, {EngineField::settings}, this, [this] { refresh(); });
}

QWidget* OnboardingView::header() {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    QLabel* title = Labels::plain("Tollward", Style::TextStyle::title2);
    Labels::setWeight(*title, QFont::DemiBold);
    layout->addWidget(title);
    QLabel* subtitle = secondary(Style::TextStyle::callout);
    subtitle->setText("Stops apps from quietly burning your hotspot data.");
    layout->addWidget(subtitle);
    return box;
}

QWidget* OnboardingView::form() {
    auto* content = new QWidget;
    auto* rows = new QFormLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    // Fields keep their own fixed widths instead of stretching to the form's width.
    rows->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);

    planSize_ = new EntryField;
    planSize_->setAccessibleName("Monthly plan in gigabytes");
    WindowSizing::fixWidth(*planSize_, 70);
    rows->addRow("My plan", FormWidgets::withUnit(planSize_, "GB / month"));

    cycleDay_ = new EntryField;
    cycleDay_->setAccessibleName("Billing cycle start day");
    WindowSizing::fixWidth(*cycleDay_, 50);
    rows->addRow("Billing starts on", FormWidgets::withUnit(cycleDay_, "of each month"));

    auto* choices = new QWidget;
    choices->setAccessibleName("Mainly used for");
    auto* column = new QVBoxLayout(choices);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* group = new QButtonGroup(choices);
    // usageProfiles_ is filled in the order of allUsageProfiles, and refresh depends on that order
    // to match each button's index to its profile.
    for (const UsageProfile profile : allUsageProfiles) {
        auto* choice = new QRadioButton(qtText(label(profile)));
        group->addButton(choice);
        column->addWidget(choice);
        usageProfiles_.push_back(choice);
        connect(choice, &QRadioButton::clicked, this, [this, profile] {
            // Keyed by boundID_, the same id the two field commits use.
            ProfileEdits::editProfile(engine_, boundID_, [profile](PlanProfile& edited) {
                edited.usageProfile = profile;
            });
        });
    }
    rows->addRow("Mainly used for", choices);

    connect(planSize_, &EntryField::committed, this, &OnboardingView::commitPlanSize);
    connect(cycleDay_, &EntryField::committed, this, &OnboardingView::commitCycleDay);
    QWidget* section = FormWidgets::section(content);
    // Fixed so that the form keeps the same height whatever its rows ask for.
    WindowSizing::fixHeight(*section, 190);
    return section;
}

QWidget* OnboardingView::preview() {
    auto* box = new QWidget;
    previewLayout_ = new QVBoxLayout(box);
    previewLayout_->setContentsMargins(0, 0, 0, 0);
    previewLayout_->setSpacing(5);
    QLabel* heading = Labels::plain("Will be set up as", Style::TextStyle::subheadline);
    Labels::setWeight(*heading, QFont::Medium);
    previewLayout_->addWidget(heading);
    // refresh appends the rule lines below this label.
    dailyBudget_ = secondary(Style::TextStyle::caption);
    previewLayout_->addWidget(dailyBudget_);
    return box;
}

QWidget* OnboardingView::footer() {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(22, 18, 22, 22);
    layout->setSpacing(8);
    QLabel* note = Labels::wrapping(
        "Warnings are delivered on screen. Allowing notifications adds a second way to reach "
        "you.",
        Style::TextStyle::caption2);
    Labels::setTextColour(*note, Labels::tone(Style::Hierarchy::secondary, note->palette()));
    layout->addWidget(note);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    start_ = new QPushButton("Start tollwarding");
    start_->setAccessibleName("Start tollwarding");
    buttons->addWidget(start_);
    layout->addLayout(buttons);
    connect(start_, &QPushButton::clicked, this, &OnboardingView::start);
    return box;
}

void OnboardingView::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    WindowPresentation::showKeyboardFocus(*this);
}

void OnboardingView::refresh() {
    const TollwardSettings& settings = engine_.settings();
    const PlanProfile& active = settings.activeProfile();
    // boundID_ is passed along with the fields; it is the id that later commits and choice clicks
    // use.
    PlanFields::refill(active, boundID_, *planSize_, *cycleDay_);
    for (std::size_t index = 0; index < usageProfiles_.size(); ++index) {
        const QSignalBlocker blocker(usageProfiles_[index]);
        // The group is exclusive, so at most one button ends up checked.
        usageProfiles_[index]->setChecked(allUsageProfiles[index] == active.usageProfile);
    }

    dailyBudget_->setText(qtText(OnboardingPreview::dailyBudgetLine(settings.dailyBudgetBytes())));
    // The preview uses the default rules for the active plan's size and usage, computed again on
    // each refresh, not the rules stored in the settings.
    const auto lines = OnboardingPreview::ruleLines(
        RuleDerivation::defaultRules(active.planGB, active.usageProfile));
    // Adds rows until there is one for each line; rows made earlier are reused by index.
    while (previewLines_.size() < lines.size()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        // Each line is three labels, for threshold, window and level, with a fainter arrow between
        // window and level.
        PreviewLine line{secondary(Style::TextStyle::caption), secondary(Style::TextStyle::caption),
                         secondary(Style::TextStyle::caption)};
        QLabel* arrow = secondary(Style::TextStyle::caption, Style::Hierarchy::tertiary);
        arrow->setText("→");
        row->addWidget(line.threshold);
        row->addWidget(line.window);
        row->addWidget(arrow);
        row->addWidget(line.level);
        row->addStretch(1);
        previewLayout_->addLayout(row);
        previewLines_.push_back(line);
    }
    for (std::size_t index = 0; index < lines.size(); ++index) {
        previewLines_[index].threshold->setText(qtText(lines[index].threshold));
        previewLines_[index].window->setText(qtText(lines[index].window));
        previewLines_[index].level->setText(qtText(lines[index].level));
    }
}

void OnboardingView::commitPlanSize(const QString& text) {
    PlanFields::commitPlanSize(engine_, boundID_, text);
    // Refreshes at once instead of waiting for the queued rebuild, so the preview follows the new
    // plan size on the same turn.
    refresh();
}

void OnboardingView::commitCycleDay(const QString& text) {
    PlanFields::commitCycleDay(engine_, boundID_, text);
    refresh();
}

void OnboardingView::start() {
    // started_ lets start run at most once, however many times it is triggered.
    if (started_) {
        return;
    }
    started_ = true;
    start_->setEnabled(false);
    // The rules are rederived from the plan as it now stands before onboarding is marked done.
    engine_.editSettings([](TollwardSettings& settings) { settings.rederiveRules(); });
    engine_.editSettings([](TollwardSettings& settings) { settings.onboarded = true; });
    // Called last, after both edits have been made.
    onFinish_();
}

}  // namespace tollward
