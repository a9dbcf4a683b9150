#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "Tollward/NotificationLog.hpp"
#include "Tollward/PostedNotifications.hpp"
#include "TollwardCore/Warnings/NotificationAction.hpp"
#include "TollwardCore/Warnings/NotificationCapability.hpp"
#include "TollwardCore/Warnings/NotificationPlan.hpp"

namespace tollward {

// The bridge to the desktop's notification server (org.freedesktop.Notifications on the session
// bus): posts each warning with its buttons, turns the user's answer back into an action for
// the apps of that warning, and tells whether a server is there to show them. Every call to
// the server is asynchronous; handlers run on the main thread.
class Notifier final : public QObject {
    Q_OBJECT

public:
    using ActionHandler =
        std::function<void(NotificationAction action, const std::vector<std::string>& apps)>;
    using CapabilityHandler = std::function<void(const NotificationCapability& capability)>;

    static constexpr QLatin1String serviceName{"org.freedesktop.Notifications"};
    static constexpr QLatin1String objectPath{"/org/freedesktop/Notifications"};
    static constexpr QLatin1String interfaceName{"org.freedesktop.Notifications"};

    // Create on the main thread; `bus` is the session bus in the program.
    Notifier(QDBusConnection bus, NotificationLog log, QObject* parent = nullptr);

    // Where answers go: a button, or `view` for a click on the notification itself.
    ActionHandler onAction;
    // Where each freshly read capability goes.
    CapabilityHandler onCapabilityChange;

    // Posts one notification for the plan; a plan with an empty title posts nothing. A
    // persistent plan stays until answered (critical urgency, no expiry); a transient one is
    // of normal urgency, silent and expires as the server decides.
    void deliver(const NotificationPlan& plan);
    // There is nothing to grant on this desktop: a server that answers is the authorization.
    // Logs the answer, then refreshes the capability.
    void requestAuthorization();
    // Asks whether a server answers and hands the capability to `onCapabilityChange`. Also
    // done by itself whenever a server comes or goes.
    void refreshCapability();

private Q_SLOTS:
    void actionInvoked(const QDBusMessage& message);
    void notificationClosed(const QDBusMessage& message);

private:
    void ownerChanged(const QString& newOwner);
    void readServerCapabilities();
    // True for a message from the current owner of the service name.
    [[nodiscard]] bool isFromServer(const QDBusMessage& message) const;
    [[nodiscard]] QDBusMessage serverCall(const QString& method) const;
    void whenAnswered(const QDBusPendingCall& call,
                      std::function<void(const QDBusMessage& reply)> handler);

    QDBusConnection bus_;
    NotificationLog log_;
    QDBusServiceWatcher watcher_;
    QString owner_;  // unique bus name of the current server; empty while there is none
    bool ownerSeenChanging_ = false;
    // Until the server says otherwise its bodies are taken as markup, so outside text is
    // escaped rather than interpreted.
    bool bodyMarkup_ = true;
    PostedNotifications posted_;
};

}  // namespace tollward
