#include "TollwardCore/Engine/ChangeObservers.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tollward {
namespace {

TEST(ChangeObserversTests, NestedScopesDeliverOnceAtTheOutermostEnd) {
    ChangeObservers observers;
    std::vector<EngineFields> calls;
    const auto subscription =
        observers.subscribe({EngineField::events, EngineField::settings},
                            [&calls](const EngineFields& changed) { calls.push_back(changed); });
    {
        const ChangeObservers::Scope outer(observers);
        observers.changed(EngineField::settings);
        {
            const ChangeObservers::Scope inner(observers);
            observers.changed(EngineField::events);
            observers.changed(EngineField::settings);
        }
        EXPECT_TRUE(calls.empty());
        // Not asked for: filtered out of what this observer hears.
        observers.changed(EngineField::usage);
    }
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (EngineFields{EngineField::events, EngineField::settings}));

    // Outside any scope a change is delivered at once.
    observers.changed(EngineField::events);
    EXPECT_EQ(calls.size(), 2u);
}

TEST(ChangeObserversTests, ObserversOfOtherFieldsAreNotCalled) {
    ChangeObservers observers;
    int calls = 0;
    const auto subscription =
        observers.subscribe({EngineField::budget}, [&calls](const EngineFields&) { ++calls; });
    observers.changed(EngineField::status);
    EXPECT_EQ(calls, 0);
}

TEST(ChangeObserversTests, AChangeMadeWhileBeingToldComesInALaterRound) {
    ChangeObservers observers;
    std::vector<int> order;
    // The first observer reacts to settings by changing the budget, as a view writing back
    // would; the second must hear of settings before anyone hears of the budget.
    const auto writer = observers.subscribe({EngineField::settings, EngineField::budget},
                                            [&](const EngineFields& changed) {
                                                if (changed.contains(EngineField::settings)) {
                                                    order.push_back(1);
                                                    const ChangeObservers::Scope scope(observers);
                                                    observers.changed(EngineField::budget);
                                                    order.push_back(2);
                                                } else {
                                                    order.push_back(4);
                                                }
                                            });
    const auto reader = observers.subscribe({EngineField::settings},
                                            [&order](const EngineFields&) { order.push_back(3); });
    observers.changed(EngineField::settings);
    EXPECT_EQ(order, (std::vector{1, 2, 3, 4}));
}

TEST(ChangeObserversTests, DroppingASubscriptionStopsItsCalls) {
    ChangeObservers observers;
    int firstCalls = 0;
    int secondCalls = 0;
    std::optional<ChangeObservers::Subscription> second;
    // The first observer drops the second one mid-delivery, as a view rebuilding its rows does.
    const auto first = observers.subscribe({EngineField::usage}, [&](const EngineFields&) {
        ++firstCalls;
        second.reset();
    });
    second = observers.subscribe({EngineField::usage},
                                 [&secondCalls](const EngineFields&) { ++secondCalls; });
    observers.changed(EngineField::usage);
    observers.changed(EngineField::usage);
    EXPECT_EQ(firstCalls, 2);
    EXPECT_EQ(secondCalls, 0);

    // A view may outlive the engine it watched; its subscription then ends quietly.
    ChangeObservers::Subscription outliving;
    {
        ChangeObservers gone;
        outliving = gone.subscribe(EngineFields::all(),
                                   [&firstCalls](const EngineFields&) { ++firstCalls; });
    }
    outliving.cancel();
    EXPECT_EQ(firstCalls, 2);
}

}  // namespace
}  // namespace tollward
