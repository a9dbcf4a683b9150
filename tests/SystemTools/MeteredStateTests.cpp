// The metered flag comes from NetworkManager over the system bus. Here a private bus daemon
// stands in for the system bus and this test serves NetworkManager's two calls on it.

#include "SystemTools/Support/MeteredState.hpp"
#include "TollwardCore/Platform/Shell.hpp"
#include "TollwardCore/Platform/SystemToolPaths.hpp"
#include "TollwardCore/Sampling/MeteredNetwork.hpp"
#include "tests/SystemTools/ToolRun.hpp"
#include "tests/support/TemporaryDirectory.hpp"
#include "tests/support/WaitFor.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <thread>

extern char** environ;

namespace tollward::testing {
namespace {

constexpr const char* daemonPath = "/usr/bin/dbus-daemon";
constexpr const char* devicePath = "/org/freedesktop/NetworkManager/Devices/7";

// Whether something listens on the socket at `path`: its file exists from the daemon's bind,
// a moment before the daemon listens.
bool listening(const std::filesystem::path& path) {
    const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.string().copy(address.sun_path, sizeof address.sun_path - 1);
    const bool accepted = probe >= 0 && connect(probe, reinterpret_cast<const sockaddr*>(&address),
                                                sizeof address) == 0;
    if (probe >= 0) {
        close(probe);
    }
    return accepted;
}

// A bus daemon of our own, reachable through DBUS_SYSTEM_BUS_ADDRESS while it lives.
class PrivateBus {
public:
    PrivateBus() {
        const auto socketPath = directory_.path() / "bus";
        address_ = "unix:path=" + socketPath.string();
        // The session bus's rules (anyone may own any name) at an address of our own.
        const std::string addressArgument = "--address=" + address_;
        char* argv[] = {const_cast<char*>(daemonPath), const_cast<char*>("--session"),
                        const_cast<char*>(addressArgument.c_str()), const_cast<char*>("--nofork"),
                        nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid_, daemonPath, &actions, nullptr, argv, environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ready_ = pid_ > 0 && waitFor([&] { return listening(socketPath); });
        if (const char* previous = getenv("DBUS_SYSTEM_BUS_ADDRESS")) {
            previous_ = previous;
        }
        setenv("DBUS_SYSTEM_BUS_ADDRESS", address_.c_str(), 1);
    }
    ~PrivateBus() {
        if (previous_) {
            setenv("DBUS_SYSTEM_BUS_ADDRESS", previous_->c_str(), 1);
        } else {
            unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
        }
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    [[nodiscard]] bool ready() const { return ready_; }
    [[nodiscard]] const std::string& address() const { return address_; }

private:
    TemporaryDirectory directory_;
    std::string address_;
    std::optional<std::string> previous_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

// Answers GetDeviceByIpIface for one interface, `late` after the call, and the Metered
// property of its device.
class FakeNetworkManager {
public:
    FakeNetworkManager(const std::string& address, std::string interface, std::uint32_t metered,
                       std::chrono::milliseconds late = {})
        : interface_(std::move(interface)), metered_(metered), late_(late) {
        if (sd_bus_new(&bus_) < 0 || sd_bus_set_address(bus_, address.c_str()) < 0 ||
            sd_bus_set_bus_client(bus_, 1) < 0 || sd_bus_start(bus_) < 0 ||
            sd_bus_add_object_vtable(bus_, nullptr, "/org/freedesktop/NetworkManager",
                                     "org.freedesktop.NetworkManager", managerTable, this) < 0 ||
            sd_bus_add_object_vtable(bus_, nullptr, devicePath,
                                     "org.freedesktop.NetworkManager.Device", deviceTable,
                                     this) < 0 ||
            sd_bus_request_name(bus_, "org.freedesktop.NetworkManager", 0) < 0) {
            return;
        }
        serving_ = true;
        thread_ = std::thread([this] {
            while (!stop_) {
                if (sd_bus_process(bus_, nullptr) == 0) {
                    sd_bus_wait(bus_, 50'000);
                }
            }
        });
    }
    ~FakeNetworkManager() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        sd_bus_flush_close_unref(bus_);
    }
    FakeNetworkManager(const FakeNetworkManager&) = delete;
    FakeNetworkManager& operator=(const FakeNetworkManager&) = delete;

    [[nodiscard]] bool serving() const { return serving_; }

private:
    static int deviceByInterface(sd_bus_message* message, void* self, sd_bus_error* error) {
        const auto* manager = static_cast<FakeNetworkManager*>(self);
        std::this_thread::sleep_for(manager->late_);
        const char* name = nullptr;
        if (sd_bus_message_read(message, "s", &name) < 0 || manager->interface_ != name) {
            return sd_bus_error_set(error, "org.freedesktop.NetworkManager.UnknownDevice",
                                    "No device found for the requested iface.");
        }
        return sd_bus_reply_method_return(message, "o", devicePath);
    }
    static int meteredProperty(sd_bus*, const char*, const char*, const char*,
                               sd_bus_message* reply, void* self, sd_bus_error*) {
        return sd_bus_message_append(reply, "u", static_cast<FakeNetworkManager*>(self)->metered_);
    }

    static constexpr sd_bus_vtable managerTable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("GetDeviceByIpIface", "s", "o", deviceByInterface,
                      SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_VTABLE_END};
    static constexpr sd_bus_vtable deviceTable[] = {
        SD_BUS_VTABLE_START(0), SD_BUS_PROPERTY("Metered", "u", meteredProperty, 0, 0),
        SD_BUS_VTABLE_END};

    std::string interface_;
    std::uint32_t metered_;
    std::chrono::milliseconds late_;
    sd_bus* bus_ = nullptr;
    std::atomic<bool> stop_{false};
    bool serving_ = false;
    std::thread thread_;
};

std::string ifconfig(const std::string& interface) {
    return runTool(SystemToolPaths::current().ifconfig, {interface}).output;
}

// The core's verdict on the route through lo, fed by the tool, where the pass before found lo
// flagged: a description that tells nothing keeps that verdict.
const MeteredStatus lastVerdict{true, "lo", "192.168.1.1", "lo · flagged expensive"};
MeteredStatus verdictAfterFlagged(const std::string& description) {
    return MeteredNetwork::evaluate(
        "interface: lo\ngateway: 192.168.1.1\n", [&] { return description; },
        MeteredNetwork::defaultHotspotGateways(), lastVerdict);
}

TEST(MeteredStateTests, AMeteredConnectionIsFlaggedExpensive) {
    PrivateBus bus;
    ASSERT_TRUE(bus.ready());
    // NetworkManager's values: unknown, yes, no, guessed yes, guessed no.
    const struct {
        std::uint32_t value;
        bool metered;
    } cases[] = {{0, false}, {1, true}, {2, false}, {3, true}, {4, false}};
    for (const auto& c : cases) {
        FakeNetworkManager manager(bus.address(), "lo", c.value);
        ASSERT_TRUE(manager.serving());
        EXPECT_EQ(tools::MeteredState::ofInterface("lo"), c.metered) << c.value;
        // The core's check, fed by the tool, finds the flag exactly when it is metered, and an
        // answer of not metered is a verdict of its own.
        const auto status = verdictAfterFlagged(ifconfig("lo"));
        EXPECT_EQ(status.isMetered, c.metered) << c.value;
        EXPECT_EQ(status.detail,
                  c.metered ? "lo · flagged expensive" : "lo · gateway 192.168.1.1 · not metered")
            << c.value;
    }
}

// No answer from NetworkManager, in time or at all, is told apart from "not metered": the tool
// still describes the interface, and the core keeps the last verdict on the route.
TEST(MeteredStateTests, NoAnswerIsNoVerdict) {
    const auto expectNoVerdict = [](const std::string& output, const char* situation) {
        EXPECT_TRUE(output.starts_with("lo: flags=")) << situation << ": " << output;
        EXPECT_NE(output.find("\tmetered: unknown\n"), std::string::npos) << situation;
        EXPECT_EQ(verdictAfterFlagged(output), lastVerdict) << situation;
    };
    {
        PrivateBus bus;  // a bus without NetworkManager
        ASSERT_TRUE(bus.ready());
        EXPECT_FALSE(tools::MeteredState::ofInterface("lo").has_value());
        expectNoVerdict(ifconfig("lo"), "no NetworkManager on the bus");
        {
            // NetworkManager runs but does not manage the interface.
            FakeNetworkManager manager(bus.address(), "wlan0", 1);
            ASSERT_TRUE(manager.serving());
            EXPECT_FALSE(tools::MeteredState::ofInterface("lo").has_value());
            EXPECT_EQ(tools::MeteredState::ofInterface("wlan0"), true);
            expectNoVerdict(ifconfig("lo"), "an interface NetworkManager does not manage");
        }
        // NetworkManager answers after the tool's time-out.
        FakeNetworkManager late(bus.address(), "lo", 1, std::chrono::milliseconds(1500));
        ASSERT_TRUE(late.serving());
        expectNoVerdict(ifconfig("lo"), "a late answer");
    }
    {
        // A bus that takes the connection and never answers.
        TemporaryDirectory directory;
        const auto path = (directory.path() / "silent").string();
        const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(listen(listener, 4), 0);
        setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + path).c_str(), 1);
        // The tool still answers within the runner's time-out.
        const auto output =
            Shell::run(SystemToolPaths::current().ifconfig, {"lo"}, Shell::defaultTimeout);
        unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
        close(listener);
        ASSERT_TRUE(output.has_value());
        expectNoVerdict(*output, "a silent bus");
    }
    // No bus at all, as in a container.
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    EXPECT_FALSE(tools::MeteredState::ofInterface("lo").has_value());
    const auto output = ifconfig("lo");
    unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    expectNoVerdict(output, "no bus");
}

}  // namespace
}  // namespace tollward::testing
