#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "TollwardCore/Enforcement/RuleEvaluator.hpp"
#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardCore/Platform/TollwardLog.hpp"
#include "TollwardCore/Sampling/NettopParser.hpp"
#include "TollwardCore/Sampling/ProcessTable.hpp"
#include "TollwardCore/Storage/Persistence.hpp"
#include "TollwardCore/Storage/ProfileAutoSwitch.hpp"

namespace tollward {

namespace {

constexpr double periodicSaveSeconds = 30.0;
// An app is slow but steady when it moves at least this share of the longest rule's threshold
// over its window while staying under this share of the shortest rule's.
constexpr double chronicLongRatio = 0.5;
constexpr double chronicShortRatio = 0.2;

std::string toolName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

UsageLedger::Resolve resolveIn(const ProcessTable::Table& table) {
    return [&table](std::int32_t pid) -> const ProcessEntry* {
        const auto found = table.find(pid);
        return found == table.end() ? nullptr : &found->second;
    };
}

}  // namespace

void TollwardEngine::apply(const TickInputs& inputs) {
    const ChangeScope scope(observers_);
    const Date at = followClockSetBack();
    const MeteredStatus previousRoute = status_;
    assign(status_, inputs.status, EngineField::status);
    const bool noRoute = status_.interface.empty();
    if (!noRoute) {
        lastRoute_ = status_;
    }
    // The first pass with no route after a hotspot: what moved up to the drop crossed it.
    const bool leftHotspot = noRoute && previousRoute.isMetered && !previousRoute.interface.empty();
    assign(idleTetherInterface_, inputs.idleTether, EngineField::idleTetherInterface);
    for (const std::string& path : inputs.timedOutCommands) {
        append(TollwardEvent::Kind::warning, toolName(path) + " 超时未返回，本轮采样已跳过");
    }
    // A start, or a route that drops and returns, is no other network: what was counted stays.
    ledger_->countOn(status_.interface);
    if (status_.interface != previousRoute.interface) {
        followNetworkChange();
    } else if (timer_ && timerInterval() != armedInterval_) {
        // The same interface became (or stopped being) metered: no other network, another pace.
        restartTimer();
    }
    // A phone's hotspot is often joined on the interface that had an ordinary network.
    if (status_.isMetered &&
        (!previousRoute.isMetered || status_.interface != previousRoute.interface)) {
        switchToRememberedProfile();
    }
    // An ordinary network's traffic is no plan's, and at a start with no route what moved while
    // the program was off cannot be told apart from it. Otherwise with no route the baselines
    // follow the interface (the plan's here, each app's below) without counting, so the first
    // metered pass back counts only what moved since the last pass.
    if (!status_.isMetered && (!noRoute || budgetBaselineCarried_)) {
        forgetBudgetBaseline();
    }
    // Also while nothing is sampled: a paused process that ended or runs again must not stay
    // named, and a pause that is due ends.
    pruneSuspended();
    endDuePauses(at);
    advanceBudget(inputs.interfaceCounter,
                  status_.isMetered || (leftHotspot && previousRoute.interface == heldInterface()),
                  at);

    if (!inputs.sampled) {
        if (noRoute) {
            followLedgerWithoutRoute(inputs, leftHotspot, at);
        } else {
            // The next sampled pass lays new baselines instead of counting across the pause.
            ledger_->resetBaseline();
        }
        lastLivenessTickAt_.reset();
        assign(usage_, ledger_->totals(settings_.primaryWindow(), at), EngineField::usage);
        return;
    }
    if (!capabilities_.canSampleTraffic) {
        assign(usage_, {}, EngineField::usage);
        persistIfDue(at);
        return;
    }

    const ProcessTable::Table table = ProcessTable::parse(inputs.psOutput);
    if (!inputs.nettopCSV) {
        assign(lastSampleFailureAt_, std::optional(at), EngineField::lastSampleFailureAt);
        TollwardLog::sampling.error("per-app sample unavailable — ledger gets no data this round");
    } else {
        assign(lastSampleFailureAt_, std::optional<Date>(), EngineField::lastSampleFailureAt);
        const auto samples = NettopParser::parse(*inputs.nettopCSV, status_.interface);
        ledger_->ingest(samples, at, resolveIn(table));
    }
    assign(usage_, ledger_->totals(settings_.primaryWindow(), at), EngineField::usage);
    assign(chronic_,
           RuleEvaluator::chronicApps(
               settings_.activeProfile().rules,
               [this, at](double window) { return ledger_->totals(window, at); }, chronicLongRatio,
               chronicShortRatio),
           EngineField::chronic);
    recordLiveness(at);
    if (std::erase_if(snoozedUntil_, [at](const auto& snooze) { return !(snooze.second > at); }) >
        0) {
        touch(EngineField::snoozedUntil);
    }
    expireMutes(at);
    evaluate(table, at);
    refreshBudget(at);
    persistIfDue(at);
}

void TollwardEngine::followNetworkChange() {
    if (!status_.interface.empty()) {
        append(TollwardEvent::Kind::info, (status_.isMetered ? "📶 " : "🏠 ") + status_.detail);
    }
    restartTimer();
}

void TollwardEngine::switchToRememberedProfile() {
    const auto remembered = ProfileAutoSwitch::decide(
        status_.interface, status_.isMetered, settings_.lastProfileByInterface,
        settings_.activeProfileID, settings_.profiles);
    if (!remembered) {
        return;
    }
    editSettings(
        [&remembered](TollwardSettings& settings) { settings.activeProfileID = *remembered; });
    append(TollwardEvent::Kind::info, "Switched to plan profile \"" +
                                          settings_.activeProfile().name + "\" (remembered for " +
                                          status_.interface + ")");
}

void TollwardEngine::forgetBudgetBaseline() {
    budgetBaselineCarried_ = false;
    if (!budgetStorage_.interfaceBaseline) {
        return;
    }
    editBudget([](BudgetStore& budget) { budget.forgetBaseline(); });
}

std::string TollwardEngine::heldInterface() const {
    return budgetStorage_.interfaceBaseline ? budgetStorage_.interfaceBaseline->interface : "";
}

void TollwardEngine::advanceBudget(const std::optional<InterfaceCounter>& counter, bool counts,
                                   Date now) {
    // With no route the readings are the held interface's.
    const std::string interface = status_.isMetered ? status_.interface : heldInterface();
    if (!counter || interface.empty()) {
        return;
    }
    BudgetStore budget = budgetStorage_;
    const Calendar& calendar = dependencies_.calendar;
    if (status_.isMetered && budgetBaselineCarried_) {
        budget.accountAfterRestart(*counter, interface, now, calendar);
    } else if (counts) {
        budget.accountFor(*counter, interface, now, calendar);
    } else {
        // With no route, where the baseline held names the interface: the reading keeps the
        // time of the one it follows, so a restart is quick only within minutes of the last
        // reading taken on the hotspot.
        budget.layBaseline(*counter, interface, budget.interfaceBaseline->at);
    }
    budgetBaselineCarried_ = false;
    // Saved with the periodic save.
    setBudgetStorage(std::move(budget));
}

void TollwardEngine::followLedgerWithoutRoute(const TickInputs& inputs, bool routeDropped,
                                              Date now) {
    const std::string held = heldInterface();
    if (held.empty() || !inputs.nettopCSV) {
        if (routeDropped) {
            ledger_->holdBaseline();
        } else {
            ledger_->resetBaseline();
        }
        return;
    }
    const auto samples = NettopParser::parse(*inputs.nettopCSV, held);
    if (routeDropped) {
        const ProcessTable::Table table = ProcessTable::parse(inputs.psOutput);
        ledger_->ingest(samples, now, resolveIn(table));
    } else {
        ledger_->layBaseline(samples, now);
    }
    ledger_->holdBaseline();
}

void TollwardEngine::recordLiveness(Date now) {
    if (lastLivenessTickAt_) {
        liveness_.addTollwarded(now.secondsSince(*lastLivenessTickAt_));
    }
    lastLivenessTickAt_ = now;
    for (const TollwardRule& rule : settings_.activeProfile().rules) {
        if (!rule.enabled) {
            continue;
        }
        if (const auto top = ledger_->largest(rule.windowSeconds, now)) {
            liveness_.record(top->first, top->second, rule.windowLabel(), now);
        }
    }
    touch(EngineField::liveness);
}

void TollwardEngine::pruneSuspended() {
    Enforcer acting = enforcer();
    std::set<std::int32_t> tested;
    std::set<std::int32_t> unpaused;
    for (const SuspendedApp& paused : suspended_) {
        for (const std::int32_t pid : paused.pids) {
            if (tested.insert(pid).second && !acting.isPaused(pid)) {
                unpaused.insert(pid);
            }
        }
    }
    if (unpaused.empty()) {
        return;
    }
    std::set<std::string> changed;
    for (SuspendedApp& paused : suspended_) {
        if (paused.forget(unpaused)) {
            changed.insert(paused.app);
        }
    }
    std::erase_if(suspended_, [](const SuspendedApp& paused) { return paused.pids.empty(); });
    for (const std::int32_t pid : unpaused) {
        dependencies_.signals.release(pid);
    }
    for (const std::string& app : changed) {
        reviseResume(app);
    }
    touch(EngineField::suspended);
    saveSuspended({});
}

void TollwardEngine::persistIfDue(Date now) {
    // A clock set back makes the save due at once rather than after the lost stretch.
    if (now.secondsSince(lastPersistAt_) < periodicSaveSeconds && !(now < lastPersistAt_)) {
        return;
    }
    lastPersistAt_ = now;
    persist();
}

void TollwardEngine::persist() {
    saver_.save(std::string(Persistence::ledgerFile),
                [image = ledger_->image()] { return image.encode(); });
    saver_.save(settings_.activeProfile().budgetFile,
                [budget = budgetStorage_] { return Json::dump(budget.toJson()); });
    saver_.save(std::string(Persistence::livenessFile),
                [liveness = liveness_] { return Json::dump(liveness.toJson()); });
}

}  // namespace tollward
