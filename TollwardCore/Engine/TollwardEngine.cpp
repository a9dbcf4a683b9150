/*
 * Holds the engine's observation entry point, the byte formatter, two plain setters and the event
 * log. Each setter opens a `ChangeScope` so that its one change reaches observers when the scope
 * closes.
 */
#include "TollwardCore/Engine/TollwardEngine.hpp"

#include <utility>

#include "TollwardCore/Foundation/ByteFormatter.hpp"

namespace tollward {

TollwardEngine::~TollwardEngine() = default;

TollwardEngine::Subscription TollwardEngine::observe(const EngineFields& fields,
                                                     Observer observer) {
    return observers_.subscribe(fields, std::move(observer));
}

std::string TollwardEngine::format(std::uint64_t bytes) {
    return MenuPresentation::format(bytes);
}

void TollwardEngine::setDetailApp(std::optional<std::string> app) {
    const ChangeScope scope(observers_);
    // `assign` reports the field only when the new value differs from the stored one.
    assign(detailApp_, std::move(app), EngineField::detailApp);
}

void TollwardEngine::setNotificationCapability(NotificationCapability capability) {
    const ChangeScope scope(observers_);
    assign(notificationCapability_, capability, EngineField::notificationCapability);
}

// Opens no scope of its own; callers inside an operation's scope get the `touch` batched with
// their other changes.
void TollwardEngine::append(TollwardEvent::Kind kind, std::string message) {
    events_.emplace_front(now(), kind, std::move(message));
    // New events go to the front, so trimming the back drops the oldest and keeps at most
    // `eventCapacity` (200).
    while (events_.size() > eventCapacity) {
        events_.pop_back();
    }
    touch(EngineField::events);
}

}  // namespace tollward
