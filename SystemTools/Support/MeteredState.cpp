#include "SystemTools/Support/MeteredState.hpp"

#include <systemd/sd-bus.h>

#include <cstdint>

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
    sd_bus_error error = SD_BUS_ERROR_NULL;
    std::optional<std::uint32_t> result;
    const char* device = nullptr;
    std::uint32_t value = 0;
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
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    sd_bus_message_unref(call);
    return result;
}

}  // namespace

std::optional<bool> ofInterface(const std::string& interface) {
    sd_bus* bus = nullptr;
    if (sd_bus_open_system(&bus) < 0) {
        return std::nullopt;
    }
    sd_bus_set_method_call_timeout(bus, callTimeoutMicroseconds);
    const auto value = metered(bus, interface);
    sd_bus_flush_close_unref(bus);
    if (!value) {
        return std::nullopt;
    }
    return *value == meteredYes || *value == meteredGuessYes;
}

}  // namespace tollward::tools::MeteredState
