/*
 * Implements StandInServer by starting the notification server helper as a child process and
 * waiting until it owns org.freedesktop.Notifications, then talking to it over a control
 * connection on a test object path. calls fetches the helper's recorded method calls as JSON text
 * and filters them, waitForNotify polls that until enough Notify calls exist, and invokeAction and
 * close ask the helper to emit the matching signals. Stopping ends the process and waits until the
 * name is free, so the next step starts with no owner.
 */
#include "tests/Tollward/StandInServer.hpp"

#include <gtest/gtest.h>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QJsonDocument>
#include <QTest>

namespace tollward::testing {

namespace {

// Limit on each wait, in milliseconds; a timeout shows up as a failed expectation rather than an
// exception.
constexpr int waitMilliseconds = 30000;

// Goes to the notification service's name but on a test object path and interface, apart from the
// notification interface itself.
QDBusMessage controlCall(const QString& method) {
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                          QStringLiteral("/test/tollward/NotificationServer"),
                                          QStringLiteral("test.tollward.NotificationServer"),
                                          method);
}

// A named connection apart from the default session connection, so control calls do not travel on
// the notifier's connection.
QDBusConnection controlConnection() {
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                         QStringLiteral("stand-in-control"));
}

}  // namespace

bool notificationServiceOwned() {
    return controlConnection()
        .interface()
        ->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications"))
        .value();
}

StandInServer::StandInServer(const QStringList& capabilities,
                             std::chrono::milliseconds capabilitiesAfter)
    : control_(controlConnection()) {
    // The never value, -1 ms, is passed as the word never; otherwise the delay in whole
    // milliseconds, so the default 0 asks for an immediate answer.
    const QString delay = capabilitiesAfter == never ? QStringLiteral("never")
                                                     : QString::number(capabilitiesAfter.count());
    // The helper's error output goes to the test's own output.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(TOLLWARD_TEST_QT_HELPERS "/NotificationServerStandIn"),
                   QStringList{QStringLiteral("--capabilities-after=") + delay} + capabilities);
    // Running only when the process started and the name is owned; a failed start is reported
    // without aborting the test.
    running_ = process_.waitForStarted(waitMilliseconds) &&
               QTest::qWaitFor([] { return notificationServiceOwned(); }, waitMilliseconds);
    EXPECT_TRUE(running_) << "the stand-in notification server did not start";
}

StandInServer::~StandInServer() {
    stop();
}

void StandInServer::stop() {
    // Nothing to do if never started or already stopped, so stop and the destructor may both run.
    if (process_.state() == QProcess::NotRunning) {
        return;
    }
    process_.terminate();
    process_.waitForFinished(waitMilliseconds);
    EXPECT_TRUE(QTest::qWaitFor([] { return !notificationServiceOwned(); }, waitMilliseconds));
    running_ = false;
}

QJsonArray StandInServer::calls(const QString& method) const {
    const QDBusReply<QString> reply = control_.call(controlCall(QStringLiteral("RecordedCalls")));
    QJsonArray selected;
    // A failed reply leaves an empty value, which parses to no array and so an empty result.
    for (const auto& call : QJsonDocument::fromJson(reply.value().toUtf8()).array()) {
        // An empty method selects every call.
        if (method.isEmpty() || call.toObject().value(QStringLiteral("method")) == method) {
            selected.append(call);
        }
    }
    return selected;
}

QJsonObject StandInServer::waitForNotify(int count) const {
    QJsonArray notified;
    const bool arrived = QTest::qWaitFor(
        [&] {
            notified = calls(QStringLiteral("Notify"));
            return notified.size() >= count;
        },
        waitMilliseconds);
    EXPECT_TRUE(arrived) << "only " << notified.size() << " of " << count << " Notify calls";
    // If more than count calls had arrived when the check passed, the newest is returned, not the
    // count-th.
    return notified.isEmpty() ? QJsonObject() : notified.last().toObject();
}

void StandInServer::invokeAction(std::uint32_t id, const QString& key) const {
    QDBusMessage call = controlCall(QStringLiteral("InvokeAction"));
    // Sent as uint so it marshals as the D-Bus type u.
    call << static_cast<uint>(id) << key;
    EXPECT_EQ(control_.call(call).type(), QDBusMessage::ReplyMessage);
}

void StandInServer::close(std::uint32_t id) const {
    QDBusMessage call = controlCall(QStringLiteral("Close"));
    // A fixed reason code goes with the id.
    call << static_cast<uint>(id) << 2U;
    EXPECT_EQ(control_.call(call).type(), QDBusMessage::ReplyMessage);
}

}  // namespace tollward::testing
