#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "TollwardCore/Foundation/Date.hpp"
#include "TollwardCore/Platform/HttpTransport.hpp"

namespace tollward {

// One HTTP request the program made itself, as kept in the network-call log.
struct NetworkLogEntry {
    // Which network feature made the request.
    enum class Service { update, explain };
    // Which request it was.
    enum class Action { manifest, explain };

    static constexpr std::array allServices{Service::update, Service::explain};
    static constexpr std::array allActions{Action::manifest, Action::explain};

    // The HTTP status of the answer (0 for an answer that was not HTTP), or that none arrived.
    class Outcome {
    public:
        [[nodiscard]] static constexpr Outcome status(int code) noexcept {
            return Outcome(false, code);
        }
        [[nodiscard]] static constexpr Outcome transportFailure() noexcept {
            return Outcome(true, 0);
        }
        [[nodiscard]] constexpr bool isTransportFailure() const noexcept { return failed_; }
        // Absent for a transport failure.
        [[nodiscard]] constexpr std::optional<int> statusCode() const noexcept {
            return failed_ ? std::nullopt : std::optional<int>(code_);
        }
        constexpr bool operator==(const Outcome&) const noexcept = default;

    private:
        constexpr Outcome(bool failed, int code) noexcept : failed_(failed), code_(code) {}
        bool failed_;
        int code_;
    };

    // A new entry with a new random id.
    NetworkLogEntry(Date at, Service service, Action action, Outcome outcome,
                    std::int64_t responseBytes, double durationSeconds);

    // The entry for an exchange that started at `startedAt` and ended `now`: a transport
    // failure when `response` is absent, else its status. The duration is not clamped, so a
    // clock set back during the request gives a negative one.
    [[nodiscard]] static NetworkLogEntry make(
        Service service, Action action, const std::optional<HttpTransport::Response>& response,
        std::int64_t responseBytes, Date startedAt, Date now);

    [[nodiscard]] static std::string_view rawValue(Service service) noexcept;
    [[nodiscard]] static std::string_view rawValue(Action action) noexcept;
    [[nodiscard]] static std::optional<Service> serviceFromRawValue(std::string_view raw) noexcept;
    [[nodiscard]] static std::optional<Action> actionFromRawValue(std::string_view raw) noexcept;

    // Equal when every field but the id is.
    friend bool operator==(const NetworkLogEntry& left, const NetworkLogEntry& right) noexcept;

    std::string id;
    // When the answer or the failure arrived.
    Date at;
    Service service;
    Action action;
    Outcome outcome;
    // Size of the response body; 0 when no answer arrived.
    std::int64_t responseBytes;
    double durationSeconds;
};

}  // namespace tollward
