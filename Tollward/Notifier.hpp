#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>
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
//
// A body is written for the server that shows it: escaped for one that renders markup, as is
// for one that shows plain text. So nothing is sent to a server before it has said which it
// does; deliveries wait for that answer, or for `bodyFormWait` and then go in the escaped form.
class Notifier final : public QObject {
    Q_OBJECT

public:
    using ActionHandler =
        std::function<void(NotificationAction action, const std::vector<std::string>& apps)>;
    using CapabilityHandler = std::function<void(const NotificationCapability& capability)>;

    static constexpr QLatin1String serviceName{"org.freedesktop.Notifications"};
    static constexpr QLatin1String objectPath{"/org/freedesktop/Notifications"};
    static constexpr QLatin1String interfaceName{"org.freedesktop.Notifications"};
    static constexpr std::chrono::milliseconds bodyFormWait{2000};

    // Create on the main thread; `bus` is the session bus in the program.
    Notifier(QDBusConnection bus, NotificationLog log, QObject* parent = nullptr);

    // Where answers go: a button, or `view` for a click on the notification itself.
    ActionHandler onAction;
    // Where each freshly read capability goes.
    CapabilityHandler onCapabilityChange;

    // Posts one notification for the plan, at once or once the server has said how it shows a
    // body; a plan with an empty title posts nothing. A persistent plan stays until answered
    // (critical urgency, no expiry); a transient one is of normal urgency, silent and expires
    // as the server decides.
    void deliver(const NotificationPlan& plan);
    // There is nothing to grant on this desktop: a server that answers is the authorization.
    // Logs the answer, then refreshes the capability.
    void requestAuthorization();
    // Asks the server what it can do and hands the capability to `onCapabilityChange`: a
    // server that answers can be sent notifications, written as its answer says. Also done by
    // itself whenever a server comes or goes.
    void refreshCapability();

private Q_SLOTS:
    void actionInvoked(const QDBusMessage& message);
    void notificationClosed(const QDBusMessage& message);

private:
    void ownerChanged(const QString& newOwner);
    // Asks the server what it can do, which tells how it shows a body; with `report`, the
    // answer also goes to `onCapabilityChange`.
    void readCapabilities(bool report);
    void reportCapability(bool authorized);
    // Sends the deliveries that waited, written for a server that renders markup or not.
    void sendWaiting(bool bodyMarkup);
    void send(const NotificationPlan& plan, bool bodyMarkup);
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
    // Whether the current server renders markup in a body; absent until it has said.
    std::optional<bool> bodyMarkup_;
    std::vector<NotificationPlan> waiting_;  // deliveries made before it said, oldest first
    QTimer waitBound_;                       // ends their wait after `bodyFormWait`
    PostedNotifications posted_;
};

}  // namespace tollward
