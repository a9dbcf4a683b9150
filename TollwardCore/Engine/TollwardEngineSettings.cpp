/*
 * Applies changes to the settings and plan profiles and keeps the active profile's budget store in
 * step with them. setSettings and editSettings both copy the previous settings and run
 * applySettings, which pushes retention, sample interval and direction into the ledger, swaps or
 * edits the budget when the active profile or its plan changed, saves the settings file, refreshes
 * budget status and restarts a running timer. Budget changes go through setBudget or
 * setBudgetStorage and are written through the saver. Selecting, adding and deleting profiles are
 * built from editSettings calls, so each such call reruns applySettings.
 */
#include <algorithm>
#include <string>
#include <utility>

#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardCore/Platform/TollwardLog.hpp"
#include "TollwardCore/Storage/Persistence.hpp"
#include "TollwardCore/Storage/SettingsFile.hpp"

namespace tollward {

namespace {

// The returned pointer points into settings.profiles and is invalid once that vector changes;
// nullptr means no profile has the id.
const PlanProfile* findProfile(const TollwardSettings& settings, const std::string& id) {
    const auto found = std::find_if(settings.profiles.begin(), settings.profiles.end(),
                                    [&id](const PlanProfile& profile) { return profile.id == id; });
    return found != settings.profiles.end() ? &*found : nullptr;
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

}  // namespace

void TollwardEngine::setSettings(TollwardSettings settings) {
    const ChangeScope scope(observers_);
    // The copy is taken before the assignment so applySettings can compare the old active profile
    // and plan with the new ones.
    TollwardSettings previous = settings_;
    assign(settings_, std::move(settings), EngineField::settings);
    applySettings(previous);
}

void TollwardEngine::editSettings(const std::function<void(TollwardSettings&)>& change) {
    const ChangeScope scope(observers_);
    TollwardSettings previous = settings_;
    change(settings_);
    // The change writes settings_ in place, bypassing assign, so the field is marked changed by
    // hand.
    touch(EngineField::settings);
    applySettings(previous);
}

void TollwardEngine::applySettings(const TollwardSettings& previous) {
    const Date at = now();
    ledger_->setRetention(settings_.requiredRetention(), at);
    ledger_->setSampleInterval(settings_.sampleInterval);
    ledger_->setDirection(settings_.direction);

    const PlanProfile& active = settings_.activeProfile();
    const PlanProfile& wasActive = previous.activeProfile();
    // A switch of profile loads the other profile's budget file instead of editing plan fields;
    // with the same profile only a changed plan size or cycle day edits the current budget.
    if (settings_.activeProfileID != previous.activeProfileID) {
        swapBudget(wasActive, active);
    } else if (active.planGB != wasActive.planGB ||
               active.billingCycleStartDay != wasActive.billingCycleStartDay) {
        // Plan size first, then the day, each through the budget's own write path.
        editBudget([&active](BudgetStore& budget) { budget.planGB = active.planGB; });
        editBudget([&active](BudgetStore& budget) {
            budget.billingCycleStartDay = BudgetStore::validCycleDay(active.billingCycleStartDay);
        });
    }

    // The settings file is written on every apply, even when only ledger-side values changed.
    SettingsFile::save(settings_, stateDirectory());
    refreshBudget(at);
    // A changed interval or metered-only choice takes effect at once.
    if (isRunning_) {
        restartTimer();
    }
}

void TollwardEngine::refreshBudget(Date at) {
    endEarlierCycleCalibration(at);
    assign(budgetStatus_, std::optional(budgetStorage_.status(at, dependencies_.calendar)),
           EngineField::budgetStatus);
    assign(dailyStatus_, std::optional(budgetStorage_.dailyStatus(at, dependencies_.calendar)),
           EngineField::dailyStatus);
}

void TollwardEngine::endEarlierCycleCalibration(Date at) {
    // Only a calibration made before the current billing cycle began is cleared; its offset then
    // returns to 0 and the active profile's budget file is rewritten.
    if (!budgetStorage_.calibrationPrecedesCycle(at, dependencies_.calendar)) {
        return;
    }
    TollwardLog::storage.info("calibration offset of " +
                              std::to_string(budgetStorage_.calibrationOffsetBytes) +
                              " bytes set back to 0 — it was made in an earlier billing cycle");
    BudgetStore budget = budgetStorage_;
    budget.clearCalibration();
    assign(budgetStorage_, std::move(budget), EngineField::budget);
    saveBudget(settings_.activeProfile().budgetFile);
}

void TollwardEngine::moveCalibrationBack(double seconds, Date now) {
    // Without a calibration date there is nothing to move back, so nothing is saved.
    if (!budgetStorage_.calibratedAt) {
        return;
    }
    BudgetStore budget = budgetStorage_;
    budget.moveCalibrationBack(seconds, now, dependencies_.calendar);
    assign(budgetStorage_, std::move(budget), EngineField::budget);
    saveBudget(settings_.activeProfile().budgetFile);
}

void TollwardEngine::setBudgetStorage(BudgetStore store) {
    assign(budgetStorage_, std::move(store), EngineField::budget);
    refreshBudget(now());
}

void TollwardEngine::setBudget(BudgetStore budget) {
    const ChangeScope scope(observers_);
    // A calibration made now is this run's.
    if (budget.calibratedAt != budgetStorage_.calibratedAt) {
        calibrationCarried_ = false;
    }
    setBudgetStorage(std::move(budget));
    saveBudget(settings_.activeProfile().budgetFile);
}

void TollwardEngine::saveBudget(std::string_view fileName) {
    // Through the saver, so that a periodic save being written cannot land after this one.
    saver_.saveNow(fileName, Json::dump(budgetStorage_.toJson()));
}

void TollwardEngine::editBudget(const std::function<void(BudgetStore&)>& change) {
    const ChangeScope scope(observers_);
    // A calibration made now is not to be moved back by a set-back of the clock seen later.
    followClockSetBack();
    BudgetStore budget = budgetStorage_;
    change(budget);
    setBudget(std::move(budget));
}

void TollwardEngine::swapBudget(const PlanProfile& outgoing, const PlanProfile& incoming) {
    // The outgoing budget is saved before the incoming file is read, so a profile sharing that
    // file reads the state just saved.
    saveBudget(outgoing.budgetFile);
    BudgetStore store = readBudget(incoming, stateDirectory());
    // While the clock settles, the file's calibration is carried over like the last run's.
    calibrationCarried_ = clockSettling_ && store.calibratedAt.has_value();
    if (clockSettling_) {
        store.completeCalibrationDate(now(), dependencies_.calendar);
    } else {
        store.dateCalibration(now(), dependencies_.calendar);
    }
    // The incoming profile's plan size and validated cycle day override whatever the file held.
    store.planGB = incoming.planGB;
    store.billingCycleStartDay = BudgetStore::validCycleDay(incoming.billingCycleStartDay);
    // The next counter reading starts a baseline of its own instead of being charged here.
    store.forgetBaseline();
    setBudgetStorage(std::move(store));
    saveBudget(incoming.budgetFile);
}

EnforcementAction TollwardEngine::effectiveAction() const noexcept {
    // Without the enforce capability the configured action is downgraded to warn.
    return capabilities_.canEnforce ? settings_.enforcementAction : EnforcementAction::warn;
}

void TollwardEngine::selectProfile(std::string id) {
    const ChangeScope scope(observers_);
    // An unknown id, or the one already active, changes nothing and logs no event.
    if (findProfile(settings_, id) == nullptr || settings_.activeProfile().id == id) {
        return;
    }
    // The choice is remembered for the current interface only on a metered route with a named
    // interface, which switchToRememberedProfile reads when that route returns.
    if (status_.isMetered && !status_.interface.empty()) {
        editSettings([this, &id](TollwardSettings& settings) {
            settings.lastProfileByInterface[status_.interface] = id;
        });
    }
    // Changing activeProfileID reruns applySettings, which sees the differing id and swaps the
    // budget files.
    editSettings([&id](TollwardSettings& settings) { settings.activeProfileID = id; });
    append(TollwardEvent::Kind::info,
           "Switched to plan profile " + quoted(settings_.activeProfile().name));
}

std::string TollwardEngine::addProfile(std::string name) {
    const ChangeScope scope(observers_);
    PlanProfile profile = PlanProfile::makeAdditional(std::move(name));
    std::string id = profile.id;
    editSettings([&profile](TollwardSettings& settings) {
        settings.profiles.push_back(std::move(profile));
    });
    // The new profile is selected at once, so the old budget is saved and the new profile's file
    // read.
    selectProfile(id);
    return id;
}

void TollwardEngine::deleteProfile(std::string id) {
    const ChangeScope scope(observers_);
    const PlanProfile* found = findProfile(settings_, id);
    const auto other = std::find_if(settings_.profiles.begin(), settings_.profiles.end(),
                                    [&id](const PlanProfile& profile) { return profile.id != id; });
    // Without another profile to fall back on, the last one stays.
    if (found == nullptr || other == settings_.profiles.end()) {
        return;
    }
    const PlanProfile deleted = *found;
    // The active profile is switched away first, while the deleted profile is still in the
    // settings, so its budget is saved before removal.
    if (settings_.activeProfile().id == id) {
        selectProfile(other->id);
    }
    editSettings([&id](TollwardSettings& settings) {
        std::erase_if(settings.profiles,
                      [&id](const PlanProfile& profile) { return profile.id == id; });
    });
    // Remembered interfaces pointing at the deleted id are dropped so auto-switching cannot pick a
    // profile that no longer exists.
    editSettings([&id](TollwardSettings& settings) {
        std::erase_if(settings.lastProfileByInterface,
                      [&id](const auto& remembered) { return remembered.second == id; });
    });
    // Another profile may share the file; the first profile's file is never removed.
    const bool fileInUse = std::any_of(settings_.profiles.begin(), settings_.profiles.end(),
                                       [&deleted](const PlanProfile& profile) {
                                           return profile.budgetFile == deleted.budgetFile;
                                       });
    // The file is removed only when no remaining profile uses it and it is not
    // Persistence::budgetFile.
    if (!fileInUse && deleted.budgetFile != Persistence::budgetFile) {
        Persistence::remove(deleted.budgetFile, stateDirectory());
    }
    append(TollwardEvent::Kind::info, "Deleted plan profile " + quoted(deleted.name));
}

}  // namespace tollward
