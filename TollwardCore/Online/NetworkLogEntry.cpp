/*
 * Builds network-log entries and maps their service and action kinds to and from text through two
 * constant tables. The static_asserts check each table against allServices or allActions at
 * compile time, so a table that fails isCompleteRawValueTable stops the build. make turns an
 * optional response into an outcome and a duration, and each entry gets a fresh id that equality
 * ignores.
 */
#include "TollwardCore/Online/NetworkLogEntry.hpp"

#include "TollwardCore/Foundation/RawValueTable.hpp"
#include "TollwardCore/Foundation/Uuid.hpp"

namespace tollward {

namespace {

// Size 2 matches the two kinds listed in allServices.
constexpr RawValueTable<NetworkLogEntry::Service, 2> serviceRawValues{{
    {NetworkLogEntry::Service::update, "update"},
    {NetworkLogEntry::Service::explain, "explain"},
}};
static_assert(isCompleteRawValueTable(serviceRawValues, NetworkLogEntry::allServices));

// Size 2 matches the two kinds listed in allActions.
constexpr RawValueTable<NetworkLogEntry::Action, 2> actionRawValues{{
    {NetworkLogEntry::Action::manifest, "manifest"},
    {NetworkLogEntry::Action::explain, "explain"},
}};
static_assert(isCompleteRawValueTable(actionRawValues, NetworkLogEntry::allActions));

}  // namespace

NetworkLogEntry::NetworkLogEntry(Date at_, Service service_, Action action_, Outcome outcome_,
                                 std::int64_t responseBytes_, double durationSeconds_)
    : id(Uuid::generate()),
      at(at_),
      service(service_),
      action(action_),
      outcome(outcome_),
      responseBytes(responseBytes_),
      durationSeconds(durationSeconds_) {}

NetworkLogEntry NetworkLogEntry::make(Service service, Action action,
                                      const std::optional<HttpTransport::Response>& response,
                                      std::int64_t responseBytes, Date startedAt, Date now) {
    // An absent response is a transport failure; a present one, status 0 included, is recorded by
    // its status.
    const Outcome outcome =
        response ? Outcome::status(response->status) : Outcome::transportFailure();
    // Stamped with the end time, with duration end minus start: starting at 10.0 s and ending at
    // 10.25 s gives 0.25, and ending at 9.5 s gives -0.5.
    return NetworkLogEntry(now, service, action, outcome, responseBytes,
                           now.secondsSince(startedAt));
}

std::string_view NetworkLogEntry::rawValue(Service service) noexcept {
    // Names come from the tables, so each kind's raw text is written in one place.
    return rawValueIn(serviceRawValues, service);
}

std::string_view NetworkLogEntry::rawValue(Action action) noexcept {
    return rawValueIn(actionRawValues, action);
}

std::optional<NetworkLogEntry::Service> NetworkLogEntry::serviceFromRawValue(
    std::string_view raw) noexcept {
    // Absent when no table entry yields the kind for this text.
    return valueForRawIn(serviceRawValues, raw);
}

std::optional<NetworkLogEntry::Action> NetworkLogEntry::actionFromRawValue(
    std::string_view raw) noexcept {
    return valueForRawIn(actionRawValues, raw);
}

// The id is skipped, so two entries made from the same exchange compare equal although their ids
// differ.
bool operator==(const NetworkLogEntry& left, const NetworkLogEntry& right) noexcept {
    return left.at == right.at && left.service == right.service && left.action == right.action &&
           left.outcome == right.outcome && left.responseBytes == right.responseBytes &&
           left.durationSeconds == right.durationSeconds;
}

}  // namespace tollward
