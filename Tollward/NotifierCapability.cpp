#include <QDBusError>
#include <QStringList>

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

// Whether the server's answer to GetCapabilities says it renders markup in a body. An answer
// of another form is taken as yes, which is safe for any server.
bool rendersBodyMarkup(const QDBusMessage& answer) {
    const QList<QVariant> arguments = answer.arguments();
    return arguments.size() != 1 ||
           arguments.front().metaType() != QMetaType::fromType<QStringList>() ||
           arguments.front().toStringList().contains(QStringLiteral("body-markup"));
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
    readCapabilities(true);
}

void Notifier::readCapabilities(bool report) {
    whenAnswered(bus_.asyncCall(serverCall(QStringLiteral("GetCapabilities"))),
                 [this, report](const QDBusMessage& reply) {
                     if (reply.type() != QDBusMessage::ReplyMessage) {
                         if (report) {
                             reportCapability(false);
                         }
                         return;
                     }
                     // A former server's answer says nothing of the current one, which is
                     // asked by itself.
                     if (!isFromServer(reply)) {
                         return;
                     }
                     bodyMarkup_ = rendersBodyMarkup(reply);
                     sendWaiting(*bodyMarkup_);
                     if (report) {
                         reportCapability(true);
                     }
                 });
}

void Notifier::reportCapability(bool authorized) {
    NotificationCapability capability;
    capability.authorized = authorized;
    capability.alertsEnabled = true;
    capability.inAppChannelAvailable = true;
    log_.append(settingsMessage(capability.authorized));
    if (onCapabilityChange) {
        onCapabilityChange(capability);
    }
}

}  // namespace tollward
