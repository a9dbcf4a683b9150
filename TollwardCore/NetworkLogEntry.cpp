/*
 * Builds network-log entries and converts their service and action kinds to and from text. make
 * turns an optional response into an outcome and a duration. Each entry gets a freshly generated
 * id that equality ignores.
 */
#include "TollwardCore/NetworkLogEntry.hpp"

#include "TollwardCore/Uuid.hpp"

namespace tollward {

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
    // An absent response means no answer arrived; a present one, status 0 included, is recorded by
    // its status.
    const Outcome outcome =
        response ? Outcome::status(response->status) : Outcome::transportFailure();
    // Stamped with the end time; the duration is end minus start, so starting at 10.0 s and ending
    // at 10.25 s gives 0.25.
    return NetworkLogEntry(now, service, action, outcome, responseBytes,
                           now.secondsSince(startedAt));
}

std::string_view NetworkLogEntry::rawValue(Service service) noexcept {
    // Only two services exist, so any value other than update reads as "explain".
    return service == Service::update ? "update" : "explain";
}

std::string_view NetworkLogEntry::rawValue(Action action) noexcept {
    return action == Action::manifest ? "manifest" : "explain";
}

std::optional<NetworkLogEntry::Service> NetworkLogEntry::serviceFromRawValue(
    std::string_view raw) noexcept {
    // Scans every service for an exact, case-sensitive match; "Update" gives nothing.
    for (const Service service : allServices) {
        if (rawValue(service) == raw) {
            return service;
        }
    }
    return std::nullopt;
}

std::optional<NetworkLogEntry::Action> NetworkLogEntry::actionFromRawValue(
    std::string_view raw) noexcept {
    for (const Action action : allActions) {
        if (rawValue(action) == raw) {
            return action;
        }
    }
    return std::nullopt;
}

// The id is left out, so two entries made from the same exchange compare equal although their ids
// differ.
bool operator==(const NetworkLogEntry& left, const NetworkLogEntry& right) noexcept {
    return left.at == right.at && left.service == right.service && left.action == right.action &&
           left.outcome == right.outcome && left.responseBytes == right.responseBytes &&
           left.durationSeconds == right.durationSeconds;
}

}  // namespace tollward
