// A stand-in for NetworkManager, for the tests: it owns org.freedesktop.NetworkManager on the
// system bus (DBUS_SYSTEM_BUS_ADDRESS), knows one device, that of the interface it is given, and
// tells its connection's Metered value. On its own test interface, under a name it never gives
// up, the tests change that value, have the next device lookup answered late, or send it off the
// bus for a while, as an upgrade of its package does.
// Usage: NetworkManagerStandIn <interface> <Metered value: 0 unknown, 1 yes, 2 no, 3 guessed yes,
// 4 guessed no>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QTimer>
#include <cstdio>

namespace {

const QString service = QStringLiteral("org.freedesktop.NetworkManager");
const QString devicePath = QStringLiteral("/org/freedesktop/NetworkManager/Devices/1");

class Device final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager.Device")
    Q_PROPERTY(uint Metered MEMBER metered)

public:
    explicit Device(uint value) : metered(value) {}

    uint metered;
};

class Manager final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager")

public:
    explicit Manager(QString interface) : interface_(std::move(interface)) {}

    // How late the next lookup is answered, in milliseconds; none when 0.
    uint nextAnswerLate = 0;
    uint lateAnswers = 0;

public Q_SLOTS:
    QDBusObjectPath GetDeviceByIpIface(const QString& interface) {
        if (interface != interface_) {
            sendErrorReply(service + QStringLiteral(".UnknownDevice"),
                           QStringLiteral("No device found for the requested iface."));
            return {};
        }
        const QDBusObjectPath device(devicePath);
        if (nextAnswerLate == 0) {
            return device;
        }
        setDelayedReply(true);
        QTimer::singleShot(
            static_cast<int>(nextAnswerLate), this,
            [this, bus = connection(), reply = message().createReply(QVariant::fromValue(device))] {
                bus.send(reply);
                ++lateAnswers;
            });
        nextAnswerLate = 0;
        return {};
    }

private:
    QString interface_;
};

// What the tests ask of the stand-in itself.
class Control final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "test.tollward.NetworkManager")

public:
    Control(Manager& manager, Device& device) : manager_(manager), device_(device) {}

public Q_SLOTS:
    void SetMetered(uint value) { device_.metered = value; }
    void AnswerNextLate(uint milliseconds) { manager_.nextAnswerLate = milliseconds; }
    // The late answers sent so far.
    uint LateAnswers() { return manager_.lateAnswers; }
    // Gives up NetworkManager's name, and takes it again that much later.
    bool LeaveBus(uint milliseconds) {
        QDBusConnection bus = QDBusConnection::systemBus();
        if (!bus.unregisterService(service)) {
            return false;
        }
        QTimer::singleShot(static_cast<int>(milliseconds), this, [] {
            if (!QDBusConnection::systemBus().registerService(service)) {
                std::fprintf(stderr, "cannot own %s again\n", qPrintable(service));
                QCoreApplication::exit(1);
            }
        });
        return true;
    }

private:
    Manager& manager_;
    Device& device_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    bool valid = arguments.size() == 3;
    const uint metered = valid ? arguments[2].toUInt(&valid) : 0;
    if (!valid) {
        std::fprintf(stderr, "usage: NetworkManagerStandIn <interface> <Metered value>\n");
        return 2;
    }
    QDBusConnection bus = QDBusConnection::systemBus();
    Manager manager(arguments[1]);
    Device device(metered);
    Control control(manager, device);
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/NetworkManager"), &manager,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerObject(devicePath, &device, QDBusConnection::ExportAllProperties) ||
        !bus.registerObject(QStringLiteral("/test/tollward/NetworkManager"), &control,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("test.tollward.NetworkManager")) ||
        !bus.registerService(service)) {
        std::fprintf(stderr, "cannot own %s: %s\n", qPrintable(service),
                     qPrintable(bus.lastError().message()));
        return 1;
    }
    return QCoreApplication::exec();
}

#include "NetworkManagerStandIn.moc"
