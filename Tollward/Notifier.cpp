#include "Tollward/Notifier.hpp"

#include <QDBusPendingCallWatcher>
#include <QStringList>
#include <utility>

namespace tollward {

Notifier::Notifier(QDBusConnection bus, NotificationLog log, QObject* parent)
    : QObject(parent),
      bus_(std::move(bus)),
      log_(std::move(log)),
      watcher_(serviceName, bus_, QDBusServiceWatcher::WatchForOwnerChange) {
    waitBound_.setSingleShot(true);
    waitBound_.setInterval(bodyFormWait);
    // A server that has not said in time gets the form that is safe for any server.
    connect(&waitBound_, &QTimer::timeout, this, [this] { sendWaiting(true); });
    connect(&watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                ownerSeenChanging_ = true;
                ownerChanged(newOwner);
                refreshCapability();
            });
    // Signals from any sender reach the slots, which believe only the current owner.
    bus_.connect(QString(), objectPath, interfaceName, QStringLiteral("ActionInvoked"), this,
                 SLOT(actionInvoked(QDBusMessage)));
    bus_.connect(QString(), objectPath, interfaceName, QStringLiteral("NotificationClosed"), this,
                 SLOT(notificationClosed(QDBusMessage)));

    QDBusMessage ownerQuery = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
    ownerQuery << QString(serviceName);
    whenAnswered(bus_.asyncCall(ownerQuery), [this](const QDBusMessage& reply) {
        // A change seen meanwhile is newer than this answer.
        if (ownerSeenChanging_ || reply.type() != QDBusMessage::ReplyMessage ||
            reply.arguments().size() != 1 ||
            reply.arguments().front().metaType() != QMetaType::fromType<QString>()) {
            return;
        }
        ownerChanged(reply.arguments().front().toString());
        readCapabilities(false);
    });
}

void Notifier::ownerChanged(const QString& newOwner) {
    owner_ = newOwner;
    // Ids are the server's own: another server may hand out the same ones again.
    posted_.clear();
    bodyMarkup_.reset();
}

bool Notifier::isFromServer(const QDBusMessage& message) const {
    return !owner_.isEmpty() && message.service() == owner_;
}

QDBusMessage Notifier::serverCall(const QString& method) const {
    return QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, method);
}

void Notifier::whenAnswered(const QDBusPendingCall& call,
                            std::function<void(const QDBusMessage& reply)> handler) {
    auto* watcher = new QDBusPendingCallWatcher(call, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [handler = std::move(handler)](QDBusPendingCallWatcher* finished) {
                handler(finished->reply());
                finished->deleteLater();
            });
}

}  // namespace tollward
