/*
 * Handles the Plan tab's user actions. Field commits and the usage choice go through PlanFields
 * and ProfileEdits to the profile whose id is in boundID_. Re-deriving the rules asks for
 * confirmation whenever it would change any of them. The carrier reading calibrates or clears the
 * budget. pendingRederive_ holds the changes shown in the open question and is emptied after each
 * answer, unless the changes moved in the meantime and the question is asked again.
 */
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include "TollwardCore/Storage/UsageProfile.hpp"
#include "TollwardUI/Kit/DropDown.hpp"
#include "TollwardUI/Kit/EntryField.hpp"
#include "TollwardUI/Kit/FormWidgets.hpp"
#include "TollwardUI/Kit/Labels.hpp"
#include "TollwardUI/Kit/LocaleNumbers.hpp"
#include "TollwardUI/Kit/QtText.hpp"
#include "TollwardUI/Kit/ScreenKeeper.hpp"
#include "TollwardUI/Settings/PlanFields.hpp"
#include "TollwardUI/Settings/PlanPresentation.hpp"
#include "TollwardUI/Settings/PlanTab.hpp"
#include "TollwardUI/Settings/ProfileEdits.hpp"

namespace tollward {

namespace {

// What re-deriving the active profile's rules would change right now.
std::vector<RuleDerivation::PendingRuleChange> pendingNow(const TollwardSettings& settings) {
    const PlanProfile& active = settings.activeProfile();
    return RuleDerivation::pendingChanges(
        active.rules, RuleDerivation::defaultRules(active.planGB, active.usageProfile));
}

void replaceActiveRules(TollwardEngine& engine) {
    engine.editSettings([](TollwardSettings& settings) { settings.rederiveRules(); });
}

}  // namespace

void PlanTab::commitPlanSize(const QString& text) {
    PlanFields::commitPlanSize(engine_, boundID_, text);
    // Refreshed whether or not anything was written, so the fields are refilled from the stored
    // profile after a refused entry too.
    refresh();
}

void PlanTab::commitCycleDay(const QString& text) {
    PlanFields::commitCycleDay(engine_, boundID_, text);
    refresh();
}

void PlanTab::chooseUsageProfile(int index) {
    const auto chosen =
        usageProfileFromRawValue(usageProfile_->itemData(index).toString().toStdString());
    // Item data that is not a known raw value is ignored, and nothing is written.
    if (chosen) {
        ProfileEdits::editProfile(
            engine_, boundID_, [chosen](PlanProfile& profile) { profile.usageProfile = *chosen; });
    }
}

void PlanTab::rederive() {
    auto pending = pendingNow(engine_.settings());
    // When re-deriving would change nothing, the rules are replaced without asking.
    if (pending.empty()) {
        replaceActiveRules(engine_);
        return;
    }
    pendingRederive_ = std::move(pending);
    askToReplace();
}

void PlanTab::askToReplace() {
    QStringList lines;
    for (const auto& change : pendingRederive_) {
        lines << qtText(change.summary());
    }
    auto* box = new QMessageBox(this);
    // The box is deleted when it closes; confirmation_ is a QPointer, so it reads null after that.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle("Re-derive limits");
    box->setTextFormat(Qt::PlainText);
    box->setText("Replace your limits with the derived defaults?");
    box->setInformativeText(lines.join('\n'));
    QPushButton* replace = box->addButton("Replace", QMessageBox::DestructiveRole);
    Labels::setTextColour(*replace, Style::colour(Style::Colour::red));
    QPushButton* keep = box->addButton("Keep mine", QMessageBox::RejectRole);
    // Keep mine is both the default and the escape button, so neither Return nor Escape replaces
    // the rules.
    box->setDefaultButton(keep);
    box->setEscapeButton(keep);
    connect(box, &QMessageBox::finished, this,
            [this, box, replace] { answerReplace(box->clickedButton() == replace); });
    // Kept on the screens as they change: window-modal, a box left off them holds Settings.
    new ScreenKeeper(*box);
    confirmation_ = box;
    box->open();
}

void PlanTab::answerReplace(bool replace) {
    if (!replace) {
        pendingRederive_.clear();
        return;
    }
    // The profile or its rules may have changed while the question showed: what the user
    // agreed to must still be what happens.
    auto pending = pendingNow(engine_.settings());
    // An empty list now means replacing changes nothing, so it goes ahead. A different non-empty
    // list is asked about again instead of being applied.
    if (!pending.empty() && pending != pendingRederive_) {
        pendingRederive_ = std::move(pending);
        // After the answered box has closed.
        QMetaObject::invokeMethod(this, &PlanTab::askToReplace, Qt::QueuedConnection);
        return;
    }
    replaceActiveRules(engine_);
    pendingRederive_.clear();
}

void PlanTab::readCarrier(const QString& text) {
    carrierReadingGB_ = LocaleNumbers::parseDecimal(text);
    match_->setEnabled(carrierReadingGB_.has_value());
}

void PlanTab::match() {
    if (!carrierReadingGB_) {
        return;
    }
    // A negative or NaN reading gives no byte count, and then nothing is calibrated.
    const auto actual = PlanPresentation::carrierBytes(*carrierReadingGB_);
    if (!actual) {
        return;
    }
    const Date now = engine_.currentTime();
    engine_.editBudget([this, &actual, now](BudgetStore& budget) {
        budget.calibrate(*actual, now, engine_.calendar());
    });
}

void PlanTab::clearCalibration() {
    engine_.editBudget([](BudgetStore& budget) { budget.clearCalibration(); });
    // The typed reading is dropped and Match disabled here, because clearing the line edit does
    // not emit textEdited, so readCarrier would not run.
    carrierReadingGB_.reset();
    carrier_->clear();
    match_->setEnabled(false);
}

}  // namespace tollward
