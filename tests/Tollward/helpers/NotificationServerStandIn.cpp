// A stand-in for the desktop's notification server, for the tests: it owns
// org.freedesktop.Notifications on the session bus, records every call it gets and, when asked
// on its own test interface, sends the signals a real server sends when the user answers.
// Usage: NotificationServerStandIn [--capabilities-after=<milliseconds>|never] [capability ...]
// (default: answers GetCapabilities at once, with actions body)

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <cstdio>

namespace {

// Each hint as "<D-Bus type>:<value>", so that the tests see the type a server would read.
QJsonObject describedHints(const QVariantMap& hints) {
    QJsonObject described;
    for (auto hint = hints.cbegin(); hint != hints.cend(); ++hint) {
        const QMetaType type = hint.value().metaType();
        // Starts from the fallback form. Each branch below replaces it only when the variant holds
        // exactly that metatype, so an int sent where a byte was expected is recorded with "i:"
        // and not "y:", and an untested type keeps "?:".
        QString text = QStringLiteral("?:") + hint.value().toString();
        if (type == QMetaType::fromType<uchar>()) {
            // A byte is written as its number; for example, a byte value 2 becomes "y:2".
            text = QStringLiteral("y:") + QString::number(hint.value().value<uchar>());
        } else if (type == QMetaType::fromType<bool>()) {
            text = QStringLiteral("b:") + hint.value().toString();
        } else if (type == QMetaType::fromType<int>()) {
            text = QStringLiteral("i:") + hint.value().toString();
        } else if (type == QMetaType::fromType<QString>()) {
            text = QStringLiteral("s:") + hint.value().toString();
        }
        described.insert(hint.key(), text);
    }
    return described;
}

// The delay of a server that never answers GetCapabilities.
constexpr int answerNever = -1;

// Serves the notification interface at the path main registers. QDBusContext supplies message(),
// connection() and setDelayedReply() for the call being handled, and record() and
// GetCapabilities() rely on them.
class Server final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    Server(QStringList capabilities, int capabilitiesAfter)
        : capabilities_(std::move(capabilities)), capabilitiesAfter_(capabilitiesAfter) {}

    // Every call in arrival order, each a JSON object from record() plus its arguments;
    // Control::RecordedCalls hands this array to the tests and never clears it.
    QJsonArray calls;

public Q_SLOTS:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int expireTimeout) {
        // Ids start at 1 and rise by one per call. replacesId is only recorded, so a replacing
        // call still gets a fresh id.
        const uint id = nextId_++;
        QJsonObject call = record(QStringLiteral("Notify"));
        // The uint is widened to qint64 so that the JSON number holds its full range.
        call.insert(QStringLiteral("id"), static_cast<qint64>(id));
        call.insert(QStringLiteral("appName"), appName);
        call.insert(QStringLiteral("replacesId"), static_cast<qint64>(replacesId));
        call.insert(QStringLiteral("appIcon"), appIcon);
        call.insert(QStringLiteral("summary"), summary);
        call.insert(QStringLiteral("body"), body);
        call.insert(QStringLiteral("actions"), QJsonArray::fromStringList(actions));
        call.insert(QStringLiteral("hints"), describedHints(hints));
        call.insert(QStringLiteral("expireTimeout"), expireTimeout);
        calls.append(call);
        return id;
    }

    QStringList GetCapabilities() {
        calls.append(record(QStringLiteral("GetCapabilities")));
        // A delay of zero answers within the call. A positive delay answers later from a timer,
        // and answerNever leaves the call with no reply at all, so the caller runs into its own
        // timeout.
        if (capabilitiesAfter_ == 0) {
            return capabilities_;
        }
        // Once the reply is delayed, the list returned below is not sent; only a reply sent
        // through the bus answers the caller.
        setDelayedReply(true);
        if (capabilitiesAfter_ != answerNever) {
            QTimer::singleShot(capabilitiesAfter_, this,
                               [bus = connection(), reply = message().createReply(capabilities_)] {
                                   bus.send(reply);
                               });
        }
        return {};
    }

    // QtDBus turns the three non-const reference parameters into extra output arguments, which are
    // sent after the returned name.
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion) {
        calls.append(record(QStringLiteral("GetServerInformation")));
        vendor = QStringLiteral("Tollward tests");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("NotificationServerStandIn");
    }

    void CloseNotification(uint id) {
        QJsonObject call = record(QStringLiteral("CloseNotification"));
        call.insert(QStringLiteral("id"), static_cast<qint64>(id));
        calls.append(call);
        // The close is reported at once with the fixed reason 3, whether or not the id was ever
        // handed out.
        Q_EMIT NotificationClosed(id, 3);
    }

Q_SIGNALS:
    // Exported through ExportAllSignals. The server itself emits only NotificationClosed, and
    // Control emits either signal on request.
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);

private:
    // The sender is the caller's bus name, so a test can tell which connection made each call.
    QJsonObject record(const QString& method) const {
        QJsonObject call;
        call.insert(QStringLiteral("method"), method);
        call.insert(QStringLiteral("sender"), message().service());
        return call;
    }

    QStringList capabilities_;
    // Delay in milliseconds: 0 answers at once, and answerNever never answers.
    int capabilitiesAfter_;
    uint nextId_ = 1;
};

// What the tests ask of the stand-in itself.
class Control final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "test.tollward.NotificationServer")

public:
    // Holds only a reference. In main the Server is declared first, so it outlives this object.
    explicit Control(Server& server) : server_(server) {}

public Q_SLOTS:
    QString RecordedCalls() { return QString::fromUtf8(QJsonDocument(server_.calls).toJson()); }
    // Emitted on the server object, so listeners on the notification interface receive it from the
    // server's path.
    void InvokeAction(uint id, const QString& key) { Q_EMIT server_.ActionInvoked(id, key); }
    void Close(uint id, uint reason) { Q_EMIT server_.NotificationClosed(id, reason); }

private:
    Server& server_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    // Everything after the program name. Only the first argument is checked for the delay option,
    // and the rest are capabilities.
    QStringList capabilities = QCoreApplication::arguments().mid(1);
    int capabilitiesAfter = 0;
    const QString delayOption = QStringLiteral("--capabilities-after=");
    if (!capabilities.isEmpty() && capabilities.front().startsWith(delayOption)) {
        const QString delay = capabilities.takeFirst().mid(delayOption.size());
        // "never" maps to answerNever, and anything else goes through toInt, which gives 0 for
        // non-numeric text, so a bad value answers at once. For example,
        // "--capabilities-after=250" delays the reply by 250 ms.
        capabilitiesAfter = delay == QStringLiteral("never") ? answerNever : delay.toInt();
    }
    // An empty list, including one left empty after the option is removed, falls back to the
    // default capabilities.
    if (capabilities.isEmpty()) {
        capabilities = {QStringLiteral("actions"), QStringLiteral("body")};
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    Server server(capabilities, capabilitiesAfter);
    Control control(server);
    // Both objects are registered before the well-known name is requested, so calls that arrive
    // once the name is owned find their paths. Any failure, such as the name already having an
    // owner, ends the process with status 1.
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) ||
        !bus.registerObject(QStringLiteral("/test/tollward/NotificationServer"), &control,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
        std::fprintf(stderr, "cannot own org.freedesktop.Notifications: %s\n",
                     qPrintable(bus.lastError().message()));
        return 1;
    }
    // Runs until the process is stopped; no exported call quits it.
    return QCoreApplication::exec();
}

#include "NotificationServerStandIn.moc"
