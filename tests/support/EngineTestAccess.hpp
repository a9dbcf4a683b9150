/*
 * Gives tests reach into a TollwardEngine's private fields and steps. Most setters go through the
 * private `store`, which opens a ChangeScope on the engine's observers and hands the value to the
 * engine's `assign` with the field's EngineField tag. A few members call engine steps inside such
 * a scope, and the rest read fields or call the engine and its ledger directly with no scope. The
 * ledger helpers rebuild ledger state through a snapshot: `recordUsage` appends a bucket and
 * passes the result to `restoreLedger`, which restores the ledger and then settles it.
 */
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "TollwardCore/Engine/TollwardEngine.hpp"

namespace tollward {

// The engine's state as tests set and read it. Every write goes through the engine's own
// observation rules, inside a change scope, as the engine's operations do.
class EngineTestAccess {
public:
    static void append(TollwardEngine& engine, TollwardEvent::Kind kind, std::string message) {
        // The scope lives until the function returns, so it encloses the whole append.
        const TollwardEngine::ChangeScope scope(engine.observers_);
        engine.append(kind, std::move(message));
    }

    static void setStatus(TollwardEngine& engine, MeteredStatus status) {
        store(engine, engine.status_, std::move(status), EngineField::status);
    }
    static void setIdleTetherInterface(TollwardEngine& engine, std::optional<std::string> name) {
        store(engine, engine.idleTetherInterface_, std::move(name),
              EngineField::idleTetherInterface);
    }
    static void setUsage(TollwardEngine& engine, std::vector<AppUsage> usage) {
        store(engine, engine.usage_, std::move(usage), EngineField::usage);
    }
    static void setChronic(TollwardEngine& engine, std::set<std::string> chronic) {
        store(engine, engine.chronic_, std::move(chronic), EngineField::chronic);
    }
    // Newest first; only the newest the log keeps.
    static void setEvents(TollwardEngine& engine, std::deque<TollwardEvent> events) {
        // The front holds the newest events, so trimming from the back drops the oldest. If the
        // capacity were 100 and 103 events were given, the last 3 would go.
        if (events.size() > TollwardEngine::eventCapacity) {
            events.erase(events.begin() + TollwardEngine::eventCapacity, events.end());
        }
        store(engine, engine.events_, std::move(events), EngineField::events);
    }
    static void setSuspended(TollwardEngine& engine, std::vector<SuspendedApp> suspended) {
        store(engine, engine.suspended_, std::move(suspended), EngineField::suspended);
    }
    static void setRunning(TollwardEngine& engine, bool running) {
        store(engine, engine.isRunning_, running, EngineField::isRunning);
    }
    static void setLiveness(TollwardEngine& engine, LivenessStats liveness) {
        store(engine, engine.liveness_, std::move(liveness), EngineField::liveness);
    }
    static void setProtectedReasons(TollwardEngine& engine,
                                    std::map<std::string, std::string> reasons) {
        store(engine, engine.protectedReasons_, std::move(reasons), EngineField::protectedReasons);
    }
    static void setAvailableUpdate(TollwardEngine& engine,
                                   std::optional<TollwardEngine::AvailableUpdate> update) {
        // Sets the field inside its own change scope and then calls touch for it, rather than
        // going through assign.
        const TollwardEngine::ChangeScope scope(engine.observers_);
        engine.availableUpdate_ = std::move(update);
        engine.touch(EngineField::availableUpdate);
    }
    static void setEnforcementHistory(TollwardEngine& engine, EnforcementHistory history) {
        // Assigns the history directly: no change scope is opened, and nothing goes through assign
        // or touch.
        engine.enforcementHistory_ = std::move(history);
    }

    [[nodiscard]] static const UsageLedger& ledger(const TollwardEngine& engine) {
        // Dereferences the engine's ledger pointer, so the engine must hold a ledger.
        return *engine.ledger_;
    }
    [[nodiscard]] static const std::set<std::int32_t>& selfPIDs(const TollwardEngine& engine) {
        return engine.selfPIDs_;
    }

    // --- Holds, the always-block trigger, warning delivery and breach evaluation ---

    [[nodiscard]] static bool isHeldByUser(const TollwardEngine& engine, const std::string& app,
                                           Date now) {
        return engine.isHeldByUser(app, now);
    }
    static void expireMutes(TollwardEngine& engine, Date now) {
        const TollwardEngine::ChangeScope scope(engine.observers_);
        engine.expireMutes(now);
    }
    static void evaluate(TollwardEngine& engine, const ProcessTable::Table& table, Date now) {
        const TollwardEngine::ChangeScope scope(engine.observers_);
        engine.evaluate(table, now);
    }
    // Adds one ledger bucket at `at` holding each app's bytes and pids, as a tick would.
    static void recordUsage(TollwardEngine& engine, Date at, const std::vector<AppUsage>& usage) {
        // Works on a copy of the ledger's current state, so earlier buckets are kept and the new
        // one goes after them.
        UsageLedger::Snapshot snapshot = engine.ledger_->snapshot();
        UsageLedger::Bucket bucket{at, {}, {}};
        for (const AppUsage& app : usage) {
            // Keyed by app name; if two entries share a name, the later entry's bytes and pids
            // win.
            bucket.usage[app.app] = app.bytes;
            bucket.pids[app.app] = app.pids;
        }
        snapshot.buckets.push_back(std::move(bucket));
        // Passing `at` as the time makes the restore and settle run as of the new bucket's own
        // moment.
        restoreLedger(engine, snapshot, at);
    }
    // The snapshot's buckets as this run's own, pruned at `now`.
    static void restoreLedger(TollwardEngine& engine, const UsageLedger::Snapshot& snapshot,
                              Date now) {
        // Restore must come first so that the settle acts on the restored buckets.
        engine.ledger_->restore(snapshot);
        engine.ledger_->settleCarried(now, 0.0, now);
    }
    [[nodiscard]] static std::optional<Date> cooldownUntil(const TollwardEngine& engine,
                                                           const std::string& app) {
        const auto found = engine.cooldown_.find(app);
        // Absent when the app has no cool-down entry; otherwise it is whatever that entry's
        // until() gives.
        return found != engine.cooldown_.end() ? found->second.until() : std::nullopt;
    }
    [[nodiscard]] static const EnforcementHistory& enforcementHistory(
        const TollwardEngine& engine) {
        return engine.enforcementHistory_;
    }

    // --- Requested enforcement, resuming, per-app queries and online requests ---

    // Cool-downs that hold off every breach, as stepping in at each date does.
    static void setCooldown(TollwardEngine& engine, const std::map<std::string, Date>& steppedIn) {
        // Clearing first means only the listed apps have a cool-down afterwards, and an empty map
        // removes them all. No change scope is opened here.
        engine.cooldown_.clear();
        for (const auto& [app, at] : steppedIn) {
            // operator[] creates a fresh entry for each app before marking it as stepped in at
            // that date.
            engine.cooldown_[app].steppedIn(at);
        }
    }
    [[nodiscard]] static const ExplanationCache& cloudExplanations(const TollwardEngine& engine) {
        return engine.cloudExplanations_;
    }
    static void setCloudExplanations(TollwardEngine& engine, ExplanationCache cache) {
        store(engine, engine.cloudExplanations_, std::move(cache), EngineField::cloudExplanations);
    }

    // --- Applying a pass ---

    static void apply(TollwardEngine& engine, const TickInputs& inputs) { engine.apply(inputs); }
    [[nodiscard]] static bool isTicking(const TollwardEngine& engine) { return engine.isTicking_; }
    // The periodic save counts as made at `at`.
    static void markSaved(TollwardEngine& engine, Date at) { engine.lastPersistAt_ = at; }
    static void persist(TollwardEngine& engine) { engine.persist(); }
    static void ingest(TollwardEngine& engine, const std::vector<ConnectionSample>& samples,
                       Date at, const UsageLedger::Resolve& resolve) {
        // Feeds the samples straight into the ledger with no change scope, passing resolve through
        // unchanged.
        engine.ledger_->ingest(samples, at, resolve);
    }

private:
    // T is deduced from both the field and the value, so the value must have the field's exact
    // type. The scope stays open across assign, so the change is reported within it.
    template <typename T>
    static void store(TollwardEngine& engine, T& field, T value, EngineField name) {
        const TollwardEngine::ChangeScope scope(engine.observers_);
        engine.assign(field, std::move(value), name);
    }
};

}  // namespace tollward
