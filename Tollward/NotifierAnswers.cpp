#include <QVariant>

#include "Tollward/Notifier.hpp"

namespace tollward {

namespace {

// The id a signal names as its first argument, when the signal has the expected form: an
// unsigned id followed by a value of `secondType`.
std::optional<std::uint32_t> notificationId(const QDBusMessage& message, QMetaType secondType) {
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() != 2 || arguments[0].metaType() != QMetaType::fromType<uint>() ||
        arguments[1].metaType() != secondType) {
        return std::nullopt;
    }
    return arguments[0].toUInt();
}

}  // namespace

void Notifier::actionInvoked(const QDBusMessage& message) {
    if (!isFromServer(message)) {
        return;
    }
    const auto id = notificationId(message, QMetaType::fromType<QString>());
    if (!id) {
        return;
    }
    const auto answer = posted_.answer(*id, message.arguments()[1].toString().toStdString());
    if (answer && onAction) {
        onAction(answer->action, answer->apps);
    }
}

void Notifier::notificationClosed(const QDBusMessage& message) {
    if (!isFromServer(message)) {
        return;
    }
    if (const auto id = notificationId(message, QMetaType::fromType<uint>())) {
        posted_.forget(*id);
    }
}

}  // namespace tollward
