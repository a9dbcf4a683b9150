#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "TollwardCore/Engine/EngineField.hpp"

namespace tollward {

// The engine's observers and the changes waiting for them. Changes made inside a scope are
// collected and delivered once, when the outermost scope ends; each observer is called with the
// changed fields it asked for, and not at all when none of them changed. An observer that
// changes something while being told gets those changes in a further round, after every
// observer has had the current one. Main thread only.
class ChangeObservers {
public:
    using Callback = std::function<void(const EngineFields& changed)>;

    // Keeps an observer subscribed while it exists; it may outlive the observers it came from.
    class Subscription {
    public:
        Subscription() = default;
        ~Subscription() { cancel(); }
        Subscription(Subscription&& other) noexcept;
        Subscription& operator=(Subscription&& other) noexcept;
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;

        // No further calls reach the observer, also within a delivery already under way.
        void cancel() noexcept;

    private:
        friend class ChangeObservers;
        struct Entry;
        Subscription(std::weak_ptr<std::map<std::uint64_t, std::shared_ptr<Entry>>> registry,
                     std::uint64_t id) noexcept;

        std::weak_ptr<std::map<std::uint64_t, std::shared_ptr<Entry>>> registry_;
        std::uint64_t id_ = 0;
    };

    // Collects the changes of one operation; scopes nest.
    class Scope {
    public:
        explicit Scope(ChangeObservers& observers) noexcept;
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ChangeObservers& observers_;
    };

    ChangeObservers();
    ChangeObservers(const ChangeObservers&) = delete;
    ChangeObservers& operator=(const ChangeObservers&) = delete;

    [[nodiscard]] Subscription subscribe(const EngineFields& fields, Callback callback);

    // Records a change; outside every scope it is delivered at once.
    void changed(EngineField field);

private:
    using Registry = std::map<std::uint64_t, std::shared_ptr<Subscription::Entry>>;

    void deliver();

    std::shared_ptr<Registry> registry_;
    std::uint64_t nextID_ = 1;
    int depth_ = 0;
    bool delivering_ = false;
    EngineFields pending_;
};

}  // namespace tollward
