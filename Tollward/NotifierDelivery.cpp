/*
 * Turns a NotificationPlan into a Notify call to the notification server. The title is the
 * summary. The body joins the subtitle and body, escaped when the server renders markup. The
 * actions become key and label pairs, and the style picks urgency, sound and expiry. deliver sends
 * at once once the body form is known; until then it queues plans for sendWaiting, which the
 * capability answer or the wait timer calls. Each id the server returns is kept in posted_, so
 * that a later button press can be matched to its plan.
 */
#include <QStringList>
#include <QVariantMap>
#include <utility>

#include "Tollward/Notifier.hpp"
#include "TollwardUI/Kit/QtText.hpp"
#include "TollwardUI/Kit/SymbolTable.hpp"

namespace tollward {

namespace {

// Servers that render markup would otherwise read app names such as "<b>" as tags.
QString escapedMarkup(const QString& plain) {
    QString escaped;
    escaped.reserve(plain.size());
    // Only the three characters that can start a tag or an entity are replaced; "a<b" becomes
    // "a&lt;b".
    for (const QChar c : plain) {
        if (c == u'&') {
            escaped += QStringLiteral("&amp;");
        } else if (c == u'<') {
            escaped += QStringLiteral("&lt;");
        } else if (c == u'>') {
            escaped += QStringLiteral("&gt;");
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// The server shows a summary and a body; the subtitle leads the body.
QString bodyText(const NotificationPlan& plan) {
    QStringList parts;
    // An empty subtitle or body adds no line, so the body never has a stray line break.
    for (const std::string* part : {&plan.subtitle, &plan.body}) {
        if (!part->empty()) {
            parts << qtText(*part);
        }
    }
    return parts.join(u'\n');
}

// Pairs of key and label; "default" is the click on the notification itself.
QStringList actionList(const std::vector<NotificationAction>& actions) {
    QStringList list;
    for (const NotificationAction action : actions) {
        list << qtText(rawValue(action)) << qtText(title(action));
    }
    // The click target goes after the plan's own actions, so every notification can at least be
    // answered with view.
    list << qtText(PostedNotifications::defaultKey) << qtText(title(NotificationAction::view));
    return list;
}

QVariantMap hints(NotificationStyle style) {
    // Urgency goes as an unsigned char, which Qt D-Bus marshals as a byte.
    constexpr unsigned char normalUrgency = 1;
    constexpr unsigned char criticalUrgency = 2;
    QVariantMap map;
    if (style == NotificationStyle::persistent) {
        map.insert(QStringLiteral("urgency"), QVariant::fromValue(criticalUrgency));
        // The desktop's usual sound for a message that waits for the user.
        map.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    } else {
        map.insert(QStringLiteral("urgency"), QVariant::fromValue(normalUrgency));
        map.insert(QStringLiteral("suppress-sound"), true);
    }
    return map;
}

}  // namespace

void Notifier::deliver(const NotificationPlan& plan) {
    if (plan.title.empty()) {
        return;
    }
    if (bodyMarkup_) {
        send(plan, *bodyMarkup_);
        return;
    }
    // Later plans do not restart the running timer, so the wait is counted from the first plan
    // that queued.
    waiting_.push_back(plan);
    if (!waitBound_.isActive()) {
        waitBound_.start();
    }
}

void Notifier::sendWaiting(bool bodyMarkup) {
    waitBound_.stop();
    // std::exchange empties waiting_ before anything is sent, so plans queued during a send are
    // not sent twice.
    for (const NotificationPlan& plan : std::exchange(waiting_, {})) {
        send(plan, bodyMarkup);
    }
}

void Notifier::send(const NotificationPlan& plan, bool bodyMarkup) {
    const bool persistent = plan.style == NotificationStyle::persistent;
    const auto icon =
        SymbolTable::find(persistent ? "exclamationmark.triangle.fill" : "info.circle.fill");
    constexpr int neverExpires = 0;
    constexpr int serverDecides = -1;

    QDBusMessage notify = serverCall(QStringLiteral("Notify"));
    // The 0 is the replaces id, so each send makes a new notification.
    notify << QStringLiteral("Tollward") << 0U << (icon ? qtText(icon->themeName) : QString())
           << qtText(plan.title) << (bodyMarkup ? escapedMarkup(bodyText(plan)) : bodyText(plan))
           << actionList(plan.actions) << hints(plan.style)
           << (persistent ? neverExpires : serverDecides);
    whenAnswered(bus_.asyncCall(notify),
                 [this, offered = plan.actions, apps = plan.apps](const QDBusMessage& reply) {
                     // Only an answer from the current owner is kept; an id from a former server
                     // could name another server's notification.
                     if (!isFromServer(reply) || reply.type() != QDBusMessage::ReplyMessage ||
                         reply.arguments().size() != 1 ||
                         reply.arguments().front().metaType() != QMetaType::fromType<uint>()) {
                         return;
                     }
                     posted_.remember(reply.arguments().front().toUInt(), offered, apps);
                 });
}

}  // namespace tollward
