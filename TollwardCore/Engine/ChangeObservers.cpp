/*
 * Holds subscribers in a shared registry keyed by id and batches changed fields until no scope is
 * open. Each Subscription holds only a weak reference to the registry plus its id, so it can
 * cancel after the ChangeObservers is gone. Delivery works on a snapshot of the entries and
 * repeats while changes keep arriving.
 */
#include "TollwardCore/Engine/ChangeObservers.hpp"

#include <utility>
#include <vector>

namespace tollward {

// Shared by the registry and any delivery snapshot, so the flag reaches a delivery that already
// copied the entry.
struct ChangeObservers::Subscription::Entry {
    EngineFields fields;
    Callback callback;
    bool cancelled = false;
};

ChangeObservers::Subscription::Subscription(std::weak_ptr<Registry> registry,
                                            std::uint64_t id) noexcept
    : registry_(std::move(registry)), id_(id) {}

// The source keeps id 0 and an empty registry, so its destructor's cancel finds nothing.
ChangeObservers::Subscription::Subscription(Subscription&& other) noexcept
    : registry_(std::move(other.registry_)), id_(std::exchange(other.id_, 0)) {}

ChangeObservers::Subscription& ChangeObservers::Subscription::operator=(
    Subscription&& other) noexcept {
    if (this != &other) {
        // Drops this subscription's own observer before taking over the other one.
        cancel();
        registry_ = std::move(other.registry_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void ChangeObservers::Subscription::cancel() noexcept {
    // Locking fails once the ChangeObservers is destroyed; only the local state is cleared then.
    if (const auto registry = registry_.lock()) {
        const auto found = registry->find(id_);
        if (found != registry->end()) {
            // Set before erasing: a delivery snapshot still holds this entry and checks the flag
            // before calling.
            found->second->cancelled = true;
            registry->erase(found);
        }
    }
    // Makes repeated cancels, and the destructor after an explicit cancel, do nothing.
    registry_.reset();
    id_ = 0;
}

ChangeObservers::Scope::Scope(ChangeObservers& observers) noexcept : observers_(observers) {
    ++observers_.depth_;
}

ChangeObservers::Scope::~Scope() {
    // Only the outermost scope delivers. With two nested scopes, depth goes 2 to 1 with no
    // delivery, then 1 to 0 and delivers.
    if (--observers_.depth_ == 0) {
        observers_.deliver();
    }
}

ChangeObservers::ChangeObservers() : registry_(std::make_shared<Registry>()) {}

ChangeObservers::Subscription ChangeObservers::subscribe(const EngineFields& fields,
                                                         Callback callback) {
    // Ids start at 1 because 0 marks a subscription with no entry.
    const std::uint64_t id = nextID_++;
    registry_->emplace(id, std::make_shared<Subscription::Entry>(
                               Subscription::Entry{fields, std::move(callback)}));
    return Subscription(registry_, id);
}

void ChangeObservers::changed(EngineField field) {
    pending_.insert(field);
    if (depth_ == 0) {
        deliver();
    }
}

void ChangeObservers::deliver() {
    // A delivery under way picks up what its observers change in its next round.
    if (delivering_) {
        return;
    }
    delivering_ = true;
    while (!pending_.isEmpty()) {
        // Clears pending, so changes made by callbacks collect anew and drive another round of the
        // loop.
        const EngineFields changed = std::exchange(pending_, EngineFields());
        std::vector<std::shared_ptr<Subscription::Entry>> entries;
        entries.reserve(registry_->size());
        // Copies the entries, so callbacks may subscribe or cancel, changing the map, without
        // breaking this iteration.
        for (const auto& [id, entry] : *registry_) {
            entries.push_back(entry);
        }
        for (const auto& entry : entries) {
            // Changed {usage, events} and an entry wanting {events, status} call it with {events}.
            const EngineFields relevant = changed & entry->fields;
            if (!entry->cancelled && !relevant.isEmpty()) {
                entry->callback(relevant);
            }
        }
    }
    delivering_ = false;
}

}  // namespace tollward
