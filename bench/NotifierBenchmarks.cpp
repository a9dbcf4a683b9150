// Posting a warning while the notification server never answers a notification: `deliver` must
// hand the call to the bus and return at once (well under a millisecond), whatever the server does.
// Needs a session bus; scripts/run-benchmarks.sh gives it a private one.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QEventLoop>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QVariantMap>
#include <chrono>

#include "Tollward/Notifier.hpp"
#include "TollwardCore/Platform/SystemClock.hpp"

namespace tollward {
namespace {

// Owns the service name and says what it can do, but takes every notification without ever
// replying.
class SilentServer final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public Q_SLOTS:
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }
    uint Notify(const QString&, uint, const QString&, const QString&, const QString&,
                const QStringList&, const QVariantMap&, int) {
        setDelayedReply(true);
        return 0;
    }
};

// The server runs in a process of its own, as a real one does, and ends with its parent.
int runSilentServer(int argc, char** argv) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    QCoreApplication application(argc, argv);
    SilentServer server;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(Notifier::objectPath, &server, QDBusConnection::ExportAllSlots) ||
        !bus.registerService(Notifier::serviceName)) {
        return 1;
    }
    return QCoreApplication::exec();
}

bool serverRunning() {
    if (!QDBusConnection::sessionBus().isConnected()) {
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        if (QDBusConnection::sessionBus().interface()->isServiceRegistered(Notifier::serviceName)) {
            return true;
        }
        QThread::msleep(5);
    }
    return false;
}

void deliverToASilentServer(benchmark::State& state) {
    if (!serverRunning()) {
        state.SkipWithError("no session bus or no server on it");
        return;
    }
    const SystemClock clock;
    // Its log goes to a directory of its own.
    const QTemporaryDir logDirectory;
    Notifier notifier(QDBusConnection::sessionBus(),
                      NotificationLog(logDirectory.path().toStdString(), clock));
    // Once the server has said what it can do, each delivery goes to the bus at once.
    bool ready = false;
    notifier.onCapabilityChange = [&](const NotificationCapability& capability) {
        ready = capability.authorized;
    };
    notifier.refreshCapability();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!ready && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
    if (!ready) {
        state.SkipWithError("the server did not say what it can do");
        return;
    }
    const NotificationPlan plan{NotificationStyle::persistent,
                                "Chrome Helper is using a lot of data",
                                "1.2 GB in 5min · limit 1 GB",
                                "Budget: 18.4 GB of 30 GB used, 9 days left",
                                {NotificationAction::snooze, NotificationAction::suspend,
                                 NotificationAction::allowlist, NotificationAction::view},
                                {"Chrome Helper"}};
    for (auto _ : state) {
        notifier.deliver(plan);
    }
}
// A fixed count keeps the calls left waiting on the server bounded.
BENCHMARK(deliverToASilentServer)->Iterations(1000)->Repetitions(3)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tollward

int main(int argc, char** argv) {
    const pid_t server = fork();
    if (server == 0) {
        return tollward::runSilentServer(argc, argv);
    }
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The server ends with this process; ended earlier, it would answer every waiting call
    // with an error while the application object is going away.
    return 0;
}

#include "NotifierBenchmarks.moc"
