/*
 * Builds the panel's skeleton once, a header then seven sections each opened by a divider, and
 * refills it from the engine on rebuild. Sections whose contents change are kept as members for
 * the refill functions in the sibling sources; rows made during a refill go in through place. A
 * rebuild runs at construction, on every show, and on queued engine changes while visible, and
 * always ends with rebuilt so the window can refit.
 */
#include "TollwardUI/MenuBar/MenuContent.hpp"

#include <QVBoxLayout>

#include "TollwardUI/Kit/PlainButton.hpp"
#include "TollwardUI/Kit/WindowSizing.hpp"
#include "TollwardUI/MenuBar/LivenessRow.hpp"
#include "TollwardUI/MenuBar/PausedList.hpp"
#include "TollwardUI/MenuBar/UsageList.hpp"
#include "TollwardUI/MenuBar/UsageListModel.hpp"
#include "TollwardUI/Runtime/QueuedRebuild.hpp"

namespace tollward {

namespace {

constexpr int sectionSpacing = 12;

QWidget* divider() {
    // One pixel of the text colour at low alpha, so the line follows a light or a dark palette.
    auto* line = new QWidget;
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette colours = line->palette();
    QColor shade = colours.color(QPalette::WindowText);
    shade.setAlphaF(0.14F);
    colours.setColor(QPalette::Window, shade);
    line->setPalette(colours);
    return line;
}

// Everything the panel shows but the engine's own alert mark and detail sheet.
EngineFields shownFields() {
    return {EngineField::status,           EngineField::idleTetherInterface,
            EngineField::interfaceNames,   EngineField::usage,
            EngineField::chronic,          EngineField::events,
            EngineField::suspended,        EngineField::isRunning,
            EngineField::capabilities,     EngineField::budgetStatus,
            EngineField::dailyStatus,      EngineField::snoozedUntil,
            EngineField::liveness,         EngineField::lastSampleFailureAt,
            EngineField::protectedReasons, EngineField::cloudExplanations,
            EngineField::availableUpdate,  EngineField::settings};
}

}  // namespace

MenuContent::MenuContent(TollwardEngine& engine, Actions actions,
                         NetworkSettingsOpener& networkSettings, UrlOpener& links, QWidget* parent)
    : QWidget(parent),
      engine_(engine),
      actions_(std::move(actions)),
      networkSettings_(networkSettings),
      links_(links) {
    // The width is fixed, scaled with the font, so rows wrap at a known width and the window only
    // has to fit its height.
    setFixedWidth(WindowSizing::scaled(width, font()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(sectionSpacing);
    column->addWidget(makeHeader());

    // section hands back each body layout through the out-parameter.
    tetherSection_ = section(&tetherBody_);
    updateSection_ = section(&updateBody_);
    budgetSection_ = section(&budgetBody_);
    profileButton_ = makeProfileButton();
    // Added before any budget row, so the row placed on the first refill lands under the button.
    budgetBody_->addWidget(profileButton_, 0, Qt::AlignLeft);
    QVBoxLayout* usageBody = nullptr;
    QWidget* usageSection = section(&usageBody);
    usageList_ = makeUsageList();
    usageBody->addWidget(usageList_);
    QVBoxLayout* pausedBody = nullptr;
    pausedSection_ = section(&pausedBody);
    pausedList_ = makePausedList();
    pausedBody->addWidget(pausedList_);
    QVBoxLayout* livenessBody = nullptr;
    QWidget* livenessSection = section(&livenessBody);
    // Starts with no rule and threshold 0; the rebuild below refills it with the primary rule.
    liveness_ = new LivenessRow(engine_.liveness(), UsageListModel::windowLabel(std::nullopt), 0,
                                engine_.currentTime());
    livenessBody->addWidget(liveness_);
    QVBoxLayout* footerBody = nullptr;
    QWidget* footerSection = section(&footerBody);
    footerBody->addWidget(makeFooter());
    // This list's order is the order on screen, under the header.
    for (QWidget* part : {tetherSection_, updateSection_, budgetSection_, usageSection,
                          pausedSection_, livenessSection, footerSection}) {
        column->addWidget(part);
    }

    // While hidden, changes are skipped; showEvent rebuilds as the panel appears, catching what
    // was missed.
    queued_ = QueuedRebuild::onEngineChanges(engine, shownFields(), this, [this] {
        if (isVisible()) {
            rebuild();
        }
    });
    // Filled once now so the content has its size before the first show.
    rebuild();
}

MenuContent::~MenuContent() = default;

void MenuContent::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    rebuild();
}

QWidget* MenuContent::section(QVBoxLayout** body) {
    // Parented to this at once, so the section is owned even before the column adds it.
    auto* part = new QWidget(this);
    auto* layout = new QVBoxLayout(part);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(sectionSpacing);
    // The divider comes first, so one line separates every section from the one above, the header
    // included.
    layout->addWidget(divider());
    *body = layout;
    return part;
}

void MenuContent::place(QVBoxLayout* body, QWidget* widget) {
    body->addWidget(widget);
    widget->show();
}

std::optional<TollwardRule> MenuContent::primaryRule() const {
    return UsageListModel::primaryRule(engine_.settings().activeProfile().rules);
}

// Refilled top to bottom; rebuilt is emitted after every section changed, so a listener measures
// the final height.
void MenuContent::rebuild() {
    refillHeader();
    refillTetherHint();
    refillUpdateNotice();
    refillBudget();
    refillUsage();
    refillPaused();
    refillLiveness();
    Q_EMIT rebuilt();
}

void MenuContent::refillLiveness() {
    // Worked out once and used for both the label and the threshold, so they cannot disagree.
    const auto primary = primaryRule();
    liveness_->refill(engine_.liveness(), UsageListModel::windowLabel(primary),
                      UsageListModel::threshold(primary), engine_.currentTime());
}

}  // namespace tollward
