#pragma once

// The one engine: it owns every piece of the program's live state and offers every operation
// the user interface calls.
//
// Threading: the engine lives on the main thread. Every member is called there, and every field
// is read and written there. Work that leaves the main thread (the sampling pass, the process
// table of a requested pause or quit, the online requests) receives copies of what it needs and
// hands its result back through `work_`, which drops the result when the engine is gone; it
// never touches the engine from another thread.
//
// Observation: a view calls `observe` with the fields it shows and keeps the Subscription;
// dropping it unsubscribes. Every public operation opens a ChangeScope first; the fields it
// changes are collected and each observer is called once when the outermost scope ends, with
// the changed fields it asked for. What counts as a change:
//   - assigning a whole value to a field (`assign`) counts only when it differs from the
//     stored one;
//   - changing a field in place (`touch` after the change: appending an event, counting a
//     tick) always counts.
// Writing `settings` or the budget follows the first rule for observers but always re-applies
// and saves, equal or not. An observer may call the engine; what that changes reaches the
// observers in a further round, never in the middle of an operation.
//
// The class is split by concern: TollwardEngine.cpp (fields, observation, event log),
// TollwardEngineConstruction.cpp (construction and recovery), TollwardEngineWatching.cpp
// (start, stop, the timer and the sampling pass), TollwardEngineTick.cpp (applying a pass),
// TollwardEngineSettings.cpp (settings, budget, plan profiles), TollwardEnginePausing.cpp (the
// steps of a pause and the resume shells), TollwardEngineClock.cpp (following the clock as it is
// set), and one file for each group of operations below.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "TollwardCore/Catalog/AppExplanation.hpp"
#include "TollwardCore/Catalog/ExplanationStore.hpp"
#include "TollwardCore/Enforcement/BreachResponse.hpp"
#include "TollwardCore/Enforcement/Cooldown.hpp"
#include "TollwardCore/Enforcement/Enforcer.hpp"
#include "TollwardCore/Enforcement/PauseFailure.hpp"
#include "TollwardCore/Enforcement/ProtectionPolicy.hpp"
#include "TollwardCore/Enforcement/ResumeShell.hpp"
#include "TollwardCore/Enforcement/RuleBreach.hpp"
#include "TollwardCore/Enforcement/SuspendedApp.hpp"
#include "TollwardCore/Enforcement/SuspendedFile.hpp"
#include "TollwardCore/Enforcement/TransferWatcher.hpp"
#include "TollwardCore/Engine/Capabilities.hpp"
#include "TollwardCore/Engine/ChangeObservers.hpp"
#include "TollwardCore/Engine/EngineDependencies.hpp"
#include "TollwardCore/Engine/EngineField.hpp"
#include "TollwardCore/Engine/EngineWork.hpp"
#include "TollwardCore/Engine/PassThrottle.hpp"
#include "TollwardCore/Engine/StateSaver.hpp"
#include "TollwardCore/Engine/TickInputs.hpp"
#include "TollwardCore/Engine/TollwardEvent.hpp"
#include "TollwardCore/Foundation/Date.hpp"
#include "TollwardCore/Online/ExplanationCache.hpp"
#include "TollwardCore/Sampling/AppUsage.hpp"
#include "TollwardCore/Sampling/InterfaceNames.hpp"
#include "TollwardCore/Sampling/LivenessStats.hpp"
#include "TollwardCore/Sampling/MeteredStatus.hpp"
#include "TollwardCore/Sampling/ProcessTable.hpp"
#include "TollwardCore/Sampling/SamplingDiagnostics.hpp"
#include "TollwardCore/Sampling/UsageLedger.hpp"
#include "TollwardCore/Storage/BudgetStatus.hpp"
#include "TollwardCore/Storage/BudgetStore.hpp"
#include "TollwardCore/Storage/DailyBudgetStatus.hpp"
#include "TollwardCore/Storage/EnforcementAction.hpp"
#include "TollwardCore/Storage/EnforcementHistory.hpp"
#include "TollwardCore/Storage/TollwardSettings.hpp"
#include "TollwardCore/Warnings/AlertBadge.hpp"
#include "TollwardCore/Warnings/AppActionSummary.hpp"
#include "TollwardCore/Warnings/NotificationBatcher.hpp"
#include "TollwardCore/Warnings/NotificationCapability.hpp"

namespace tollward {

class TollwardEngine final {
public:
    using Subscription = ChangeObservers::Subscription;
    using Observer = ChangeObservers::Callback;

    // A newer version found by the update check.
    struct AvailableUpdate {
        std::string version;  // as the manifest wrote it
        std::string downloadURL;

        bool operator==(const AvailableUpdate&) const = default;
    };

    // The events kept, newest first.
    static constexpr std::size_t eventCapacity = 200;

    // Runs the tools it needs once (hardware-port names, this program's process chain), reads
    // every state file (defaults for what is missing or broken), detects the capabilities
    // unless they are given, resumes the apps a previous run left paused, repairs the settings
    // file where needed and, with `autoStart`, starts watching.
    explicit TollwardEngine(EngineDependencies dependencies, bool autoStart = false);
    // Cancels the engine's timers; saves nothing and resumes nothing.
    ~TollwardEngine();
    TollwardEngine(const TollwardEngine&) = delete;
    TollwardEngine& operator=(const TollwardEngine&) = delete;
    TollwardEngine(TollwardEngine&&) = delete;
    TollwardEngine& operator=(TollwardEngine&&) = delete;

    // Calls `observer` after each operation that changed one of `fields`.
    [[nodiscard]] Subscription observe(const EngineFields& fields, Observer observer);

    // The program's byte formatter.
    [[nodiscard]] static std::string format(std::uint64_t bytes);

    [[nodiscard]] const MeteredStatus& status() const noexcept { return status_; }
    [[nodiscard]] const std::optional<std::string>& idleTetherInterface() const noexcept {
        return idleTetherInterface_;
    }
    [[nodiscard]] const InterfaceNames::Table& interfaceNames() const noexcept {
        return interfaceNames_;
    }
    [[nodiscard]] const std::vector<AppUsage>& usage() const noexcept { return usage_; }
    [[nodiscard]] const std::set<std::string>& chronic() const noexcept { return chronic_; }
    // Newest first.
    [[nodiscard]] const std::deque<TollwardEvent>& events() const noexcept { return events_; }
    [[nodiscard]] const std::vector<SuspendedApp>& suspended() const noexcept { return suspended_; }
    [[nodiscard]] bool isRunning() const noexcept { return isRunning_; }
    [[nodiscard]] const Capabilities& capabilities() const noexcept { return capabilities_; }
    [[nodiscard]] const std::optional<BudgetStatus>& budgetStatus() const noexcept {
        return budgetStatus_;
    }
    [[nodiscard]] const std::optional<DailyBudgetStatus>& dailyStatus() const noexcept {
        return dailyStatus_;
    }
    [[nodiscard]] const std::map<std::string, Date>& snoozedUntil() const noexcept {
        return snoozedUntil_;
    }
    [[nodiscard]] const std::optional<MenuPresentation::AlertBadge>& lastAlert() const noexcept {
        return lastAlert_;
    }
    [[nodiscard]] const LivenessStats& liveness() const noexcept { return liveness_; }
    [[nodiscard]] const std::optional<Date>& lastSampleFailureAt() const noexcept {
        return lastSampleFailureAt_;
    }
    [[nodiscard]] const std::map<std::string, std::string>& protectedReasons() const noexcept {
        return protectedReasons_;
    }
    [[nodiscard]] const ExplanationStore& explanationStore() const noexcept {
        return explanationStore_;
    }
    [[nodiscard]] const std::set<std::string>& explainInFlight() const noexcept {
        return explainInFlight_;
    }
    [[nodiscard]] const std::map<std::string, std::string>& explainFailures() const noexcept {
        return explainFailures_;
    }
    [[nodiscard]] const std::optional<std::string>& detailApp() const noexcept {
        return detailApp_;
    }
    [[nodiscard]] const std::optional<AvailableUpdate>& availableUpdate() const noexcept {
        return availableUpdate_;
    }
    [[nodiscard]] const SamplingDiagnostics& sampling() const noexcept { return sampling_; }
    [[nodiscard]] const NotificationCapability& notificationCapability() const noexcept {
        return notificationCapability_;
    }

    // The engine's own clock and calendar, so that a view computing with dates (a carrier
    // calibration, the age of a record) agrees with the engine's figures.
    [[nodiscard]] Date currentTime() const { return now(); }
    [[nodiscard]] const Calendar& calendar() const noexcept { return dependencies_.calendar; }
    // The engine's executor, so that a view's own timers run where the engine's do (and step
    // with them in tests). Main-thread use only.
    [[nodiscard]] Executor& executor() const noexcept { return dependencies_.executor; }

    // The app whose detail sheet is shown.
    void setDetailApp(std::optional<std::string> app);
    // Whether warnings can reach the user, as the application last learned it.
    void setNotificationCapability(NotificationCapability capability);

    // --- TollwardEngineWatching.cpp: watching on and off ---

    // Starts watching, unless it already runs: the start event (and warnings for what this
    // process cannot do), the sampling timer, a first pass at once and the update check.
    void start();
    // Stops watching, also when it is not running: no timer, every paused app resumed, the
    // usage forgotten, the ledger, budget and watch time saved, and a "stopped" event. A pass
    // already under way still applies its result.
    void stop();
    // The program's clean-up at quit: watching ends without an event, every paused app is
    // resumed and the ledger, budget and watch time are saved, after any save still being
    // written and before it returns.
    void shutdown();
    // The system says the default route or a link changed: while watching, a pass begins at
    // once, or as soon as `PassThrottle` lets it, and the pace counts from it.
    void networkChanged();

    // --- Settings, budget and plan profiles ---

    [[nodiscard]] const TollwardSettings& settings() const noexcept { return settings_; }
    // Every write is applied and saved, also when the value equals the stored one: the ledger,
    // the active profile's budget, "settings.json" and the budget status follow it.
    void setSettings(TollwardSettings settings);
    // An in-place change: observers are always told, then the result is applied and saved.
    void editSettings(const std::function<void(TollwardSettings&)>& change);

    // The active profile's budget store.
    [[nodiscard]] const BudgetStore& budget() const noexcept { return budgetStorage_; }
    // Recomputes the budget status and saves the active profile's budget file.
    void setBudget(BudgetStore budget);
    void editBudget(const std::function<void(BudgetStore&)>& change);

    // The action used when stepping in: only a warning when this process cannot step in.
    [[nodiscard]] EnforcementAction effectiveAction() const noexcept;

    // Makes the profile active and swaps in its budget; on a metered route it is remembered
    // for the route's interface. Unknown ids and the active profile change nothing.
    void selectProfile(std::string id);
    // A new 30 GB profile with its own budget file, made active; returns its id.
    std::string addProfile(std::string name);
    // Removes the profile (switching away first when it is active); the last one stays.
    void deleteProfile(std::string id);

    // --- User holds (TollwardEngineHolds.cpp) ---
    // A held app is neither warned about, asked about nor stepped in on.

    // Leaves the app alone for `minutes`, the settings' snooze minutes when absent; memory only.
    void snooze(const std::string& app, std::optional<double> minutes = std::nullopt);
    // "Stop asking today": holds the app until the next local midnight after `now`, saved with
    // the settings. Returns the end of the mute.
    Date muteAsks(const std::string& app, Date now);
    // Ends the app's mute; the settings are saved either way.
    void unmuteAsks(const std::string& app);
    // The end of the app's mute while it still runs at `now`.
    [[nodiscard]] std::optional<Date> muteDeadline(const std::string& app, Date now) const;
    // Holds the app until its current transfer has gone quiet; memory only.
    void allowUntilTransferEnds(const std::string& app, Date now);
    // Ends an allowance given by `allowUntilTransferEnds`.
    void resumeWatching(const std::string& app);

    // --- Breach evaluation (TollwardEngineEvaluation.cpp) ---

    // The menu panel was shown: the last alert counts as read.
    void markAlertsSeen();

    // --- TollwardEngineEnforcement.cpp: pausing and quitting on request, resuming ---

    // Pauses, quits or force-quits the unprotected processes of each named app (every process
    // whose label is exactly the name), as the user asked: no history record, cool-down, ledger
    // change or warning follows, only an event per app acted on, and a warning still held about
    // an app is dropped. The process table and start times are read off the main thread; each
    // signal then goes only to the process that was read, held while it is checked. Refused
    // with a warning event when this process cannot step in or the action is `warn`, and when
    // the process table cannot be read.
    void enforceNow(std::vector<std::string> apps, EnforcementAction action);
    // Resumes the entry's app: continues every process of it that is paused (and those the
    // entry names), unlists them, ends its resume shell and its pauses on their way, drops its
    // cool-down, and snoozes it for `snoozeMinutes` (absent: the settings' minutes; 0 or less:
    // no snooze). Saves "suspended.json".
    void resume(SuspendedApp app, std::optional<double> snoozeMinutes);
    // `resume` for each named app that is paused or on its way to it, in the order of the
    // paused list; other names are ignored.
    void resumeApps(const std::vector<std::string>& names, std::optional<double> snoozeMinutes);
    // Resumes every paused app and clears every cool-down; `silent` adds no event (stopping,
    // quitting). Saves "suspended.json", also when nothing was paused.
    void resumeAll(bool silent);

    // --- TollwardEngineQueries.cpp: what the views ask about one app ---
    //
    // Each query names the fields to observe for it. The ledger, the enforcement history and
    // the transfer allowances report no change of their own: the tick recomputes `usage` after
    // it fills the ledger, and every operation that adds a record or starts or ends an
    // allowance adds an event. What only the passing of time changes (a record leaving the
    // 6-hour window, a hold running out) is seen at the next redraw.

    // The catalog's entry (exact name, then regardless of case), else the online answer cached
    // under exactly this name. Observe `cloudExplanations`.
    [[nodiscard]] std::optional<AppExplanation> explanation(const std::string& name) const;
    // Whether the detail sheet may offer a lookup: never on the store edition or without the
    // lookup service, otherwise while nothing describes the name. Consent and running lookups
    // are `requestExplanation`'s to check. Observe `cloudExplanations`.
    [[nodiscard]] bool canRequestExplanation(const std::string& name) const;
    // The lookup consent was never answered. Observe `settings`.
    [[nodiscard]] bool showsExplainConsentPrompt() const noexcept;
    // The app's bytes within `window` seconds before `at`. Observe `usage`.
    [[nodiscard]] std::uint64_t totalBytes(const std::string& app, double window, Date at) const;
    // What the program did to the app in the last 6 hours and which holds it is under, names
    // compared exactly. Observe `events`, `settings`, `chronic`, `snoozedUntil`, `suspended`
    // and `protectedReasons`.
    [[nodiscard]] AppActionSummary actionSummary(const std::string& app, Date now) const;
    // The apps of the ledger's whole retention, largest first, at most `limit` of them (none
    // for a limit below 1). Observe `usage`.
    [[nodiscard]] std::vector<AppUsage> recentlySeenApps(int limit) const;
    // An idle phone tether was found and the hint was not dismissed. Observe
    // `idleTetherInterface` and `settings`.
    [[nodiscard]] bool showsTetherHint() const noexcept;
    // The full edition with the update check on, and the user never answered its consent.
    // Observe `settings`.
    [[nodiscard]] bool showsUpdateConsentPrompt() const noexcept;

    // --- TollwardEngineOnline.cpp: the online lookup and the update check ---
    //
    // The network requests run off the main thread; their results are applied on it, and
    // dropped when the engine is gone by then.

    // Stores the lookup consent and saves the settings; starts no lookup.
    void answerExplainConsent(bool granted);
    // Starts a lookup of the name when the user consented, nothing describes it yet and no
    // lookup of it is running; false when none was started. A running lookup's name is in
    // `explainInFlight`, its earlier failure text gone from `explainFailures`; the answer is
    // cached and saved in "explanations.json", a failure leaves its text. No event either way.
    bool requestExplanation(const std::string& name);
    // Stores the update-check consent and saves the settings; a yes checks at once.
    void answerUpdateCheckConsent(bool granted);
    // Checks for a newer version when the user consented and no check was made in the day
    // before `now` (or the last one lies after it); does nothing without the update check or
    // while a check is running. A made check, failed or not, is saved as the last one; a newer
    // version becomes `availableUpdate` with an event.
    void checkForUpdatesIfAllowed(Date now);
    // Hides the available update until a later check finds it again.
    void dismissAvailableUpdate();

private:
    using ChangeScope = ChangeObservers::Scope;
    // Lets tests build engines with made-up state; it is not part of the program.
    friend class EngineTestAccess;

    // Stores a whole value; observers hear of it only when it differs from the stored one.
    template <typename T>
    void assign(T& stored, T value, EngineField field) {
        const bool changed = !(stored == value);
        stored = std::move(value);
        if (changed) {
            observers_.changed(field);
        }
    }
    // Marks a field changed in place; observers always hear of it.
    void touch(EngineField field) { observers_.changed(field); }

    // The only way an event enters the log.
    void append(TollwardEvent::Kind kind, std::string message);

    [[nodiscard]] Date now() const { return dependencies_.clock.now(); }
    [[nodiscard]] const std::filesystem::path& stateDirectory() const noexcept {
        return dependencies_.stateDirectory;
    }

    // TollwardEngineConstruction.cpp
    // Fills the state from the state files, but for the paused list; says whether the settings
    // file needs rewriting. What the ledger and the enforcement history kept is carried over.
    [[nodiscard]] bool readStateFiles();
    // The profile's budget file, or a fresh store for its plan; its calibration is not dated.
    [[nodiscard]] static BudgetStore readBudget(const PlanProfile& profile,
                                                const std::filesystem::path& directory);
    // Resumes the apps a run that ended without its clean-up left paused (`listed`, the file it
    // left), each process only while it is still the one paused. Processes still stopped whose
    // start time could not be read stay listed, so they are tried again rather than forgotten,
    // under a resume shell of this run for the rest of their pause. Then the resume shells that
    // run left are ended: those the file names, and those it was killed before saving, found by
    // their scripts.
    void recoverOrphansFromPreviousRun(const std::optional<SuspendedFile::Contents>& listed);

    // TollwardEngineWatching.cpp
    // The interval the sampling timer should have now.
    [[nodiscard]] double timerInterval() const noexcept;
    // Replaces the sampling timer; only a running engine gets a new one.
    void restartTimer();
    void cancelTimer();
    // Starts one sampling pass off the main thread, or counts the firing as skipped while one
    // is under way.
    void tick();
    void finishTick(Date startedAt, const TickInputs& inputs);
    // The pass owed to a change of the network, after `seconds`.
    void passAfterChange(double seconds);
    // No pass is owed to a change any more: one began, or watching stopped.
    void dropChangePass();
    [[nodiscard]] TickInputs::Probes probes() const;

    // TollwardEngineTick.cpp
    // One pass's result, applied in one step on the main thread.
    void apply(const TickInputs& inputs);
    // A route on another interface: its event and pace.
    void followNetworkChange();
    // The route became metered: the profile the user chose last on its interface, if any.
    void switchToRememberedProfile();
    // On an ordinary network, or while nothing is watched, the counters are not the plan's: the
    // next metered reading starts afresh instead of charging what moved meanwhile.
    void forgetBudgetBaseline();
    // The interface whose counter baseline the budget holds; "" when none.
    [[nodiscard]] std::string heldInterface() const;
    // Feeds the pass's counter reading to the budget: counted when `counts` (across a restart
    // only a quick one), else only laid as the baseline.
    void advanceBudget(const std::optional<InterfaceCounter>& counter, bool counts, Date now);
    // The ledger's side of a pass with no route that did not sample: the same as the budget's,
    // from the snapshot of the held interface; without one, the counters are held through the
    // first such pass and forgotten at the next.
    void followLedgerWithoutRoute(const TickInputs& inputs, bool routeDropped, Date now);
    void recordLiveness(Date now);
    // Unlists the paused processes known to have ended (a held process is tested itself, not its
    // pid) or to run again, whoever continued them, letting go of what was held for them, then
    // the entries left without a process, and follows each changed app with its resume shell.
    void pruneSuspended();
    // Ends the pauses that are due by `now` (`endPause`), as their resume shells would; a shell
    // counts only time awake.
    void endDuePauses(Date now);
    // The periodic save, when it is due at `now`.
    void persistIfDue(Date now);
    // Saves the ledger, the active budget and the watch-time statistics: the main thread takes
    // what they hold, a background thread writes them.
    void persist();

    // TollwardEngineSettings.cpp
    void applySettings(const TollwardSettings& previous);
    // Recomputes the budget statuses at `at`, after ending a calibration of an earlier cycle.
    void refreshBudget(Date at);
    // A calibration belongs to the cycle it was made in: once a later cycle has begun, its
    // offset is set back to 0, so the new cycle counts only what its own days recorded.
    void endEarlierCycleCalibration(Date at);
    // The clock went back `seconds` to `now`: the calibration's date and day go back as far
    // (`BudgetStore::moveCalibrationBack`), and the budget file is saved.
    void moveCalibrationBack(double seconds, Date now);
    void setBudgetStorage(BudgetStore store);
    void swapBudget(const PlanProfile& outgoing, const PlanProfile& incoming);
    // Writes the budget store as the file of that name at once.
    void saveBudget(std::string_view fileName);

    // TollwardEngineHolds.cpp
    // A hold just placed on the app ends its pauses on their way.
    void yieldPauses(const std::string& app);
    // Whether a snooze, a mute or an allowance holds the app at `now`.
    [[nodiscard]] bool isHeldByUser(const std::string& app, Date now) const;
    // Drops the mutes that have ended by `now` and ends the others no later than a mute set at
    // `now` would end; the settings are saved only when a mute changed.
    void expireMutes(Date now);

    // TollwardEngineClock.cpp
    // Reads the clock; when it went back since the last reading, moves every time kept against
    // it (ledger buckets, cool-downs, snoozes, allowances, the enforcement history, the warning
    // batch, the budget's calibration, the pauses) back as far, and bounds the mutes, so that
    // nothing counts as more recent, or lasts longer, than it is. Returns the reading. While the
    // clock settles, what the last run kept stays where it is.
    Date followClockSetBack();
    // Takes the first reading of the clock. What the last run kept (the ledger, the enforcement
    // history, the budget's calibration, the paused list) is carried over until the clock has
    // settled, `ClockSettling::seconds` awake from the start, less what of the ledger and the
    // history that run would itself have pruned by the clock it had.
    void beginSettling();
    void settleAfter(double seconds);
    // Once settled: what the last run kept later than this run's start moves back by
    // `ClockSettling::stepBack`, all of it by the one step, as within a run; what lies no later
    // stays. All of it is this run's from here on.
    void settleClock();
    // The latest time of what is carried over; absent when nothing is.
    [[nodiscard]] std::optional<Date> carriedNewest() const;

    // TollwardEngineWarnings.cpp
    // Asks about each always-block app that reached the trigger's floor within the last minute
    // and ends the allowances whose transfer has gone quiet. Never signals a process.
    void checkAlwaysBlockedApps(Date now);
    // Feeds the batcher and sends what it releases and still stands as one plan, while
    // notifications are on; each warning is logged and counted as it goes out, or at once while
    // they are off.
    void deliverWarnings(const std::vector<RuleBreach>& breaches, Date now);
    // What is to be said of a held breach's app at `now`, judged afresh by every active rule
    // and the ledger: its strongest breach that is not the next evaluation's to step in on.
    // Absent when no rule stands, or when the one that does is milder than the breach held and
    // was told within its cool-down. An app acted on since it was held is no longer held.
    [[nodiscard]] std::optional<RuleBreach> standingWarning(const RuleBreach& held, Date now) const;
    // Whether the user has answered for the app since its warning was held: it is held by the
    // user, never limited or always blocked.
    [[nodiscard]] bool hasAnswered(const std::string& app, Date now) const;
    // Lets go of the app's held warning: it was acted on, and holds as it was handled.
    void withdrawWarning(const std::string& app);
    // Settles the cool-down of a warning that left the batch, when the app still has one.
    void settleHeldWarning(const std::string& app, const std::function<void(Cooldown&)>& settle);
    void askAboutBlockedApp(const std::string& app, std::uint64_t moving, Date now);

    // TollwardEngineEvaluation.cpp
    // The processes of a breach that may be signalled, and why the others may not.
    struct BreachTargets {
        std::vector<ProcessEntry> processes;
        std::optional<std::string> protectedReason;  // the first met
        // Some of its processes are paused, or on their way to it, and not counted here.
        bool somePaused = false;
    };
    // One tick's consequences of the ledger: the always-block asks, then every rule breach
    // stepped in on, warned about or recorded as protected. `table` is this tick's processes.
    // The enforcement history is saved once, at the end, when it changed. A pause is only begun
    // here: it is recorded, and its history saved, once its processes are stopped.
    void evaluate(const ProcessTable::Table& table, Date now);
    // The breaches of the active profile's rules in the ledger at `now`.
    [[nodiscard]] std::vector<RuleBreach> breachesAt(Date now) const;
    // Only pids that this tick's table still gives the breach's app label are considered, and
    // none that this program has paused or is pausing.
    [[nodiscard]] BreachTargets targets(const RuleBreach& breach, const ProcessTable::Table& table,
                                        const ProtectionPolicy& policy,
                                        const std::set<std::int32_t>& protectedGroups) const;
    // The level the breach is handled at: stepping in becomes an ask while no warning can
    // reach the user.
    [[nodiscard]] ActionLevel handledLevel(const RuleBreach& breach) const noexcept;
    // What is done with the breach under the current settings and notification capability.
    [[nodiscard]] BreachResponse response(const RuleBreach& breach, bool hasTargets,
                                          const std::optional<std::string>& protectedReason) const;
    void stepIn(const RuleBreach& breach, const std::vector<ProcessEntry>& targets, Date now);
    // Pauses the targets; the step-in is recorded once a process was stopped.
    void pauseOnBreach(const RuleBreach& breach, const std::vector<ProcessEntry>& targets,
                       bool loopBreaker, Date now);
    // The record, event, trigger count, alert and ledger change of a step-in that signalled.
    void recordStepIn(const RuleBreach& breach, EnforcementAction action, bool loopBreaker,
                      Date now);
    // The event, trigger count and alert of a warning that goes out.
    void recordWarning(const RuleBreach& breach, Date now);
    // The warning of a step-in that signalled nothing, and why.
    void failStepIn(const RuleBreach& breach, const std::string& reason);
    // The event of a pause that stopped nothing because whoever stopped the app's processes
    // before it is to continue them; `subject` opens it: a breach's text, or the app's name.
    void appendLeftToOthers(const std::string& subject);
    // Tells the user that the app was not paused and goes on: a warning event, a notification,
    // and for a breach (with its bytes) the menu-bar alert. A breach's is told once, until a
    // step-in of the app succeeds or the reason changes.
    void tellPauseFailure(const std::string& app, const PauseFailure& failure,
                          std::optional<std::uint64_t> breachBytes, Date now);
    // A step-in of the app succeeded: a later failure, or a later pause left to others, is told
    // again.
    void forgetPauseFailure(const std::string& app) {
        pauseFailuresTold_.erase(app);
        leftToOthersTold_.erase(app);
    }
    void sendEnforcementPlan(const RuleBreach& breach, EnforcementAction action, bool loopBreaker,
                             Date now);
    // The trigger count and the menu-bar alert of a handled breach or ask.
    void recordTrigger(const std::string& app, std::uint64_t bytes, Date now);
    // Whether the app's cool-down holds off the always-block ask, or a breach handled at
    // `level`.
    [[nodiscard]] bool isAskHeldOff(const std::string& app, Date now) const;
    [[nodiscard]] bool isCoolingDown(const std::string& app, ActionLevel level, Date now) const;
    void saveEnforcementHistory();
    [[nodiscard]] Enforcer enforcer();

    // TollwardEngineEnforcement.cpp
    // The processes of a user's request, as read off the main thread.
    struct RequestedTargets;
    void signalRequestedTargets(const RequestedTargets& request);
    // Pauses the processes of the user's request that are still the ones read and that are not
    // paused or on their way to it.
    void pauseOnRequest(const std::string& app, const std::vector<ProcessEntry>& processes,
                        const std::vector<std::string>& identities);
    // Resumes the app by name, also when only a pause of it is on its way; `alsoResume` are
    // pids to continue besides those listed. By value: the caller's may be a listed entry's.
    void resumeApp(std::string app, const std::vector<std::int32_t>& alsoResume,
                   std::optional<double> snoozeMinutes);
    // The event of a request carried out.
    void appendRequested(const std::string& app, EnforcementAction action);

    // TollwardEnginePausing.cpp
    // A pause on its way: its record is being written; none of its processes is stopped yet.
    struct Pause {
        // With the processes that were stopped, in order, each with its start time (none when
        // none of them was still the process read), whether a process was left to whoever
        // stopped it, and the pause's time, moved back with the clock.
        using Done =
            std::function<void(const Enforcer::Signalled& stopped, bool leftToOthers, Date at)>;
        // With why nothing could be stopped safely.
        using Failed = std::function<void(const PauseFailure& failure)>;

        std::uint64_t serial = 0;
        // The processes to stop, each with its start time as read before.
        SuspendedApp entry;
        // Each of them as the process table named it, in the same order.
        std::vector<ProcessEntry> processes;
        // A rule's, which goes ahead only while the rules would still step in on the app;
        // else the user's.
        bool byRule = false;
        Done done;
        Failed failed;
    };
    // Pauses the entry's processes (`processes`, in the same order) whose start time was read,
    // but for those someone else stopped (found stopped and not listed by an earlier pause),
    // in steps that a kill at any instant leaves safe: the record is saved, off the main thread;
    // once it is on the disk the app's resume shell is replaced by one that also covers these
    // processes, and only then is each process stopped, while it is still the one read, running
    // the table's command, and not listed by another pause.
    // Then `done`, and the shell is fitted to what is paused. A pause that `stillWanted` no
    // longer wants once its record is written, or whose processes are all listed by then, stops
    // nothing and calls neither. When the record cannot be saved or the shell cannot start,
    // nothing is stopped and `failed` says why. When someone else stopped every one of them,
    // `done` is called at once with nothing stopped. A tracer's stop is no one's: a traced
    // process is paused as a running one is.
    void beginPause(SuspendedApp entry, std::vector<ProcessEntry> processes, bool byRule,
                    Pause::Done done, Pause::Failed failed);
    void continuePause(std::uint64_t serial, const Persistence::SaveFailure& failure);
    // Whether the pause would still be begun now: never for an app set to never limit; for a
    // rule's, only while the app is not held by the user and an evaluation now would step in.
    [[nodiscard]] bool stillWanted(const Pause& pause) const;
    // Drops the app's pauses on their way; true when there was one. The caller saves.
    bool dropPauses(const std::string& app);
    // Lists the stopped processes under the app's one entry (`SuspendedApp::add`), with the
    // breach's bytes, or the entry's own for the user's pause.
    void listPaused(const std::string& app, const Enforcer::Signalled& stopped,
                    std::optional<std::uint64_t> breachBytes, Date at);
    // Every pid of the app's paused entries, once each, in list order.
    [[nodiscard]] std::vector<std::int32_t> pausedPids(const std::string& app) const;
    // The pids of the app that are paused or on their way to it.
    [[nodiscard]] std::set<std::int32_t> pausedOrPausing(const std::string& app) const;
    // Starts a resume shell of the app for `pids` after `delaySeconds`; once it runs, the app's
    // earlier one is ended. False, with the earlier one left, when none could start.
    bool replaceResumeShell(const std::string& app, const std::vector<std::int32_t>& pids,
                            std::int64_t delaySeconds);
    // Replaces the app's resume shell by one that resumes every paused process of the app after
    // `delaySeconds`; when that cannot start, ends it, says so in a warning event and ends the
    // app's pause from an in-process timer instead.
    void scheduleResume(const std::string& app,
                        std::int64_t delaySeconds = Enforcer::autoResumeSeconds);
    // Ends the app's pending resume, shell or timer, if it has one.
    void endPendingResume(const std::string& app);
    // Continues the app's listed processes, unlists them and ends its pending resume; the caller
    // saves.
    void endPause(const std::string& app);
    // After the app's paused processes changed: ends its resume shell when none is left, and
    // sets it again for those that remain, for the rest of the pause, when it names others.
    void reviseResume(const std::string& app);
    // "suspended.json": the paused apps, the pauses on their way among them, with their resume
    // shells.
    [[nodiscard]] std::string suspendedFileText() const;
    // Saves it on a background thread; `written` is told how the write went.
    void saveSuspended(StateSaver::Written written);

    // TollwardEngineOnline.cpp
    void finishExplanation(const std::string& name, const ExplanationFetching::Result& result);
    void finishUpdateCheck(const UpdateCheckResult& result);

    EngineDependencies dependencies_;
    ChangeObservers observers_;
    // When this run began, in the executor's time awake.
    const double startedAwake_;

    // The state, in declaration order. Fields without an EngineField never notify.
    MeteredStatus status_ = MeteredStatus::notCheckedYet();
    // The verdict of the last pass that found a default route: a flag probe that does not
    // answer when that route is back keeps it.
    std::optional<MeteredStatus> lastRoute_;
    std::optional<std::string> idleTetherInterface_;
    InterfaceNames::Table interfaceNames_;
    std::vector<AppUsage> usage_;
    std::set<std::string> chronic_;
    std::deque<TollwardEvent> events_;
    std::vector<SuspendedApp> suspended_;
    bool isRunning_ = false;
    Capabilities capabilities_;
    std::optional<BudgetStatus> budgetStatus_;
    std::optional<DailyBudgetStatus> dailyStatus_;
    std::map<std::string, Date> snoozedUntil_;
    std::optional<MenuPresentation::AlertBadge> lastAlert_;
    LivenessStats liveness_;
    std::optional<Date> lastSampleFailureAt_;
    std::map<std::string, std::string> protectedReasons_;
    ExplanationStore explanationStore_;
    ExplanationCache cloudExplanations_;
    std::set<std::string> explainInFlight_;
    std::map<std::string, std::string> explainFailures_;
    std::optional<std::string> detailApp_;
    std::optional<AvailableUpdate> availableUpdate_;
    TollwardSettings settings_;
    BudgetStore budgetStorage_;
    std::map<std::string, Cooldown> cooldown_;
    std::unique_ptr<UsageLedger> ledger_;
    std::optional<EngineWork::TimerId> timer_;
    // The interval the timer was armed with.
    double armedInterval_ = 0.0;
    bool isTicking_ = false;
    PassThrottle passThrottle_;
    std::optional<EngineWork::TimerId> changePass_;
    SamplingDiagnostics sampling_;
    // So long ago that the first full tick saves.
    Date lastPersistAt_ = Date(-63114076800.0);
    std::optional<Date> lastLivenessTickAt_;
    std::set<std::int32_t> selfPIDs_;
    EngineDependencies::Notifier notifier_;
    NotificationBatcher batcher_{NotificationBatcher::defaultWindow};
    EnforcementHistory enforcementHistory_;
    // Recorded in memory during an evaluation, saved once at its end.
    bool historyChanged_ = false;
    BlockedAppTrigger::TransferWatcher transferWatcher_;
    NotificationCapability notificationCapability_;
    std::optional<UpdateCheckContext> updateCheck_;
    std::optional<ExplainContext> explain_;
    // A second check while one runs would ask twice within the day.
    bool updateCheckRunning_ = false;
    // The pending resume shell of each paused app; saved with the paused entries.
    std::map<std::string, ResumeShell> resumeShells_;
    // The in-process resume of each paused app that no shell could start for.
    std::map<std::string, EngineWork::TimerId> resumeTimers_;
    // In the order begun; saved after the paused entries.
    std::vector<Pause> pausing_;
    std::uint64_t pauseSerial_ = 0;
    // The pause failure each app was last told of.
    std::map<std::string, PauseFailure> pauseFailuresTold_;
    // Apps a rule left to whoever stopped them, told so until a step-in succeeds.
    std::set<std::string> leftToOthersTold_;
    // How often watching was stopped or shut down, so that work begun before can tell.
    std::uint64_t stops_ = 0;
    // The clock's last reading that `followClockSetBack` saw.
    std::optional<Date> lastClockReading_;
    // While what the last run kept is carried over: besides the ledger's and the history's own,
    // the budget's calibration (as read from its file) and the apps whose pause it listed.
    bool clockSettling_ = false;
    bool calibrationCarried_ = false;
    // The budget's counter baseline is the one the last run saved, not yet judged by a pass.
    bool budgetBaselineCarried_ = false;
    std::set<std::string> carriedPauses_;

    // The ledger, the budget and watch time, written off the main thread.
    StateSaver saver_;
    // Last, so it goes first: timers are cancelled before the state they would touch.
    EngineWork work_;
};

}  // namespace tollward
