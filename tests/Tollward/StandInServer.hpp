#pragma once

#include <QDBusConnection>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>

namespace tollward::testing {

// Runs the stand-in notification server (tests/Tollward/helpers) on the test's session bus and
// drives it over its test interface, through a connection of its own.
class StandInServer {
public:
    // The delay of a server that never answers GetCapabilities.
    static constexpr std::chrono::milliseconds never{-1};

    // Starts it with these capabilities, which it tells `capabilitiesAfter` after it is asked,
    // and waits until it owns the service name.
    explicit StandInServer(const QStringList& capabilities = {QStringLiteral("actions"),
                                                              QStringLiteral("body")},
                           std::chrono::milliseconds capabilitiesAfter = {});
    ~StandInServer();
    StandInServer(const StandInServer&) = delete;
    StandInServer& operator=(const StandInServer&) = delete;

    [[nodiscard]] bool running() const { return running_; }
    // Ends the process and waits until the service name is free again.
    void stop();

    // Every call so far, oldest first; `method` narrows them to one method.
    [[nodiscard]] QJsonArray calls(const QString& method = {}) const;
    // Waits until `count` Notify calls arrived and returns the last of them.
    [[nodiscard]] QJsonObject waitForNotify(int count) const;
    // Emits the signals of a real server. Returns once they are on the bus.
    void invokeAction(std::uint32_t id, const QString& key) const;
    void close(std::uint32_t id) const;

private:
    QProcess process_;
    QDBusConnection control_;
    bool running_ = false;
};

// Whether some connection owns org.freedesktop.Notifications on the session bus.
[[nodiscard]] bool notificationServiceOwned();

}  // namespace tollward::testing
