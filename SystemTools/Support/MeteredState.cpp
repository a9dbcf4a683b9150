/*
 * Asks NetworkManager over the system D-Bus whether an interface's connection is metered.
 * ofInterface opens its own bus connection, asks for the interface's device object by name, reads
 * that device's Metered property and closes the bus again, so each query sets up a new connection.
 * Each bus step is limited to one second. Any failure along the way yields nothing rather than an
 * answer.
 */
#include "SystemTools/Support/MeteredState.hpp"

#include <systemd/sd-bus.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>

namespace tollward::tools::MeteredState {

namespace {

constexpr const char* service = "org.freedesktop.NetworkManager";
constexpr std::uint64_t callTimeoutMicroseconds = 1'000'000;

// NetworkManager's NMMetered values.
constexpr std::uint32_t meteredYes = 1;
constexpr std::uint32_t meteredGuessYes = 3;

std::optional<std::uint32_t> metered(sd_bus* bus, const std::string& interface) {
    sd_bus_message* call = nullptr;
    sd_bus_message* reply = nullptr;
    sd_bus_error error{};  // SD_BUS_ERROR_NULL, without its C compound literal
    std::optional<std::uint32_t> result;
    const char* device = nullptr;
    std::uint32_t value = 0;
    // The && chain stops at the first failing step and leaves result empty. Auto-start is turned
    // off so that the call does not launch NetworkManager when it is not running.
    if (sd_bus_message_new_method_call(bus, &call, service, "/org/freedesktop/NetworkManager",
                                       service, "GetDeviceByIpIface") >= 0 &&
        sd_bus_message_set_auto_start(call, 0) >= 0 &&
        sd_bus_message_append(call, "s", interface.c_str()) >= 0 &&
        sd_bus_call(bus, call, callTimeoutMicroseconds, &error, &reply) >= 0 &&
        sd_bus_message_read(reply, "o", &device) >= 0 &&
        sd_bus_get_property_trivial(bus, service, device, "org.freedesktop.NetworkManager.Device",
                                    "Metered", &error, 'u', &value) >= 0) {
        result = value;
    }
    // These run after the chain in every case. device points into reply, so reply is released only
    // after the property read.
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    sd_bus_message_unref(call);
    return result;
}

// Waits for the bus to finish its greeting, at most `timeout`: the library would otherwise wait
// for a bus that does not answer for its default of 25 s.
bool becomesReady(sd_bus* bus, std::chrono::microseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const int ready = sd_bus_is_ready(bus);
        if (ready != 0) {
            return ready > 0;
        }
        const int processed = sd_bus_process(bus, nullptr);
        if (processed < 0) {
            return false;
        }
        // A processed message may be the one that finishes the greeting, so readiness is checked
        // again before waiting.
        if (processed > 0) {
            continue;
        }
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || sd_bus_wait(bus, static_cast<std::uint64_t>(left.count())) < 0) {
            return false;
        }
    }
}

sd_bus* openSystemBus() {
    const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    sd_bus* bus = nullptr;
    if (sd_bus_new(&bus) < 0) {
        return nullptr;
    }
    // An unset or empty DBUS_SYSTEM_BUS_ADDRESS falls back to the standard system bus socket.
    if (sd_bus_set_address(bus, address != nullptr && *address != '\0'
                                    ? address
                                    : "unix:path=/run/dbus/system_bus_socket") < 0 ||
        sd_bus_set_bus_client(bus, 1) < 0 ||
        sd_bus_set_method_call_timeout(bus, callTimeoutMicroseconds) < 0 || sd_bus_start(bus) < 0 ||
        !becomesReady(bus, std::chrono::microseconds(callTimeoutMicroseconds))) {
        sd_bus_unref(bus);
        return nullptr;
    }
    return bus;
}

}  // namespace

std::optional<bool> ofInterface(const std::string& interface) {
    sd_bus* bus = openSystemBus();
    if (bus == nullptr) {
        return std::nullopt;
    }
    const auto value = metered(bus, interface);
    sd_bus_flush_close_unref(bus);
    if (!value) {
        return std::nullopt;
    }
    // Only meteredYes and meteredGuessYes give true; any other value gives false rather than
    // nothing.
    return *value == meteredYes || *value == meteredGuessYes;
}

}  // namespace tollward::tools::MeteredState
