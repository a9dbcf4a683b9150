#include <QDBusError>

#include "Tollward/Notifier.hpp"

namespace tollward {

namespace {

// The log keeps the numbers support knows: authorization 2 (authorized) or 1 (denied), and the
// alert setting 0 (the desktop has no per-program switch for alerts).
std::string settingsMessage(bool authorized) {
    return std::string("notification settings: authStatus=") + (authorized ? "2" : "1") +
           " alert=0 canNotify=true\n";
}

bool meansNoServer(const QDBusMessage& reply) {
    return QDBusError(reply).type() == QDBusError::ServiceUnknown;
}

}  // namespace

void Notifier::requestAuthorization() {
    whenAnswered(bus_.asyncCall(serverCall(QStringLiteral("GetServerInformation"))),
                 [this](const QDBusMessage& reply) {
                     if (reply.type() == QDBusMessage::ReplyMessage) {
                         log_.append("authorization granted=true");
                     } else if (meansNoServer(reply)) {
                         log_.append("authorization granted=false");
                     } else {
                         // The error's name only: its text comes from another program.
                         log_.append("authorization failed: " + reply.errorName().toStdString());
                     }
                     refreshCapability();
                 });
}

void Notifier::refreshCapability() {
    whenAnswered(bus_.asyncCall(serverCall(QStringLiteral("GetServerInformation"))),
                 [this](const QDBusMessage& reply) {
                     NotificationCapability capability;
                     capability.authorized = reply.type() == QDBusMessage::ReplyMessage;
                     capability.alertsEnabled = true;
                     capability.inAppChannelAvailable = true;
                     log_.append(settingsMessage(capability.authorized));
                     if (onCapabilityChange) {
                         onCapabilityChange(capability);
                     }
                 });
}

}  // namespace tollward
