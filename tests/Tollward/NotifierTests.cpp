/*
 * Tests Notifier against a separate notification server process on the session bus, driven through
 * StandInServer: how delivered plans become Notify calls, how the body's form waits on the
 * server's reported capabilities, which ActionInvoked and NotificationClosed signals become
 * answers, and how capability and authorization changes are reported and logged. The fixture
 * builds a Notifier whose log lives in a temporary directory under a manual clock that only moves
 * when told, and records every onAction answer and onCapabilityChange report in vectors. Tests
 * wait for those vectors to grow rather than sleeping, and forge signals from a second connection
 * to check that only the server's own count.
 */
#include "Tollward/Notifier.hpp"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonObject>
#include <fstream>
#include <memory>
#include <sstream>
#include <utility>

#include "tests/Tollward/StandInServer.hpp"
#include "tests/support/ManualClock.hpp"
#include "tests/support/TemporaryDirectory.hpp"
#include "tests/support/qt/QtWait.hpp"

namespace tollward {
namespace {

using testing::ManualClock;
using testing::StandInServer;
using testing::TemporaryDirectory;
using testing::waitForEvents;

using Answer = std::pair<NotificationAction, std::vector<std::string>>;

// Non-string elements become empty strings; a value that is no array gives an empty list.
QStringList strings(const QJsonValue& value) {
    QStringList list;
    for (const auto& item : value.toArray()) {
        list << item.toString();
    }
    return list;
}

// The recorded Notify call carries the id the server returned for it; a missing field reads as 0.
std::uint32_t idOf(const QJsonObject& notifyCall) {
    return static_cast<std::uint32_t>(notifyCall.value(QStringLiteral("id")).toInteger());
}

// Sends a signal as the server would, but from a connection that is not the server's.
void forge(const QString& member, const QVariantList& arguments) {
    // A named connection of its own gives the signal a sender other than the server's, with the
    // same path, interface and member.
    QDBusConnection forger =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("forger"));
    QDBusMessage signal =
        QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                   QStringLiteral("org.freedesktop.Notifications"), member);
    signal.setArguments(arguments);
    ASSERT_TRUE(forger.send(signal));
    // A round trip to the bus: once it returns, the bus has passed the signal on.
    const QDBusMessage ping = forger.call(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
    // The bus keeps one connection's messages in order, so any genuine signal sent after this
    // returns reaches the notifier later; an accepted forgery would therefore appear first among
    // the answers.
    ASSERT_EQ(ping.type(), QDBusMessage::ReplyMessage);
}

NotificationPlan persistentPlan(std::vector<NotificationAction> actions,
                                std::vector<std::string> apps) {
    // The title is Warning and the next two text fields are empty.
    return {NotificationStyle::persistent, "Warning", "", "", std::move(actions), std::move(apps)};
}

class NotifierTests : public ::testing::Test {
protected:
    void SetUp() override {
        // Declared last, the notifier is destroyed first, so its callbacks never reach the vectors
        // after they are gone.
        notifier = std::make_unique<Notifier>(QDBusConnection::sessionBus(),
                                              NotificationLog(state.path(), clock));
        notifier->onAction = [this](NotificationAction action,
                                    const std::vector<std::string>& apps) {
            answers.emplace_back(action, apps);
        };
        notifier->onCapabilityChange = [this](const NotificationCapability& capability) {
            capabilities.push_back(capability);
        };
    }

    // Waits until the notifier has seen the server arrive and answer what it renders.
    void waitUntilReady() {
        ASSERT_TRUE(waitForEvents([&] { return !capabilities.empty(); }));
        ASSERT_TRUE(capabilities.back().authorized);
    }

    // The first capability handed over after `seen` of them.
    NotificationCapability capabilityAfter(std::size_t seen) {
        EXPECT_TRUE(waitForEvents([&] { return capabilities.size() > seen; }));
        // On timeout the failure is recorded and a default capability is returned instead of
        // reading past the end.
        return capabilities.size() > seen ? capabilities[seen] : NotificationCapability{};
    }

    NotificationCapability refreshed() {
        // Counting before the call makes the result the report that comes after this refresh, not
        // one already held.
        const std::size_t seen = capabilities.size();
        notifier->refreshCapability();
        return capabilityAfter(seen);
    }

    // Waits until `count` notifications reached the server and the notifier has its reply
    // with their ids: the reply to a later call comes after it. Returns the last one.
    QJsonObject waitForPosted(const StandInServer& server, int count) {
        const QJsonObject last = server.waitForNotify(count);
        // Without this, an action sent right after the Notify could reach the notifier before it
        // holds the id.
        refreshed();
        return last;
    }

    bool waitForAnswers(std::size_t count) {
        return waitForEvents([&] { return answers.size() >= count; });
    }

    std::string log() const {
        // An absent file reads as an empty string.
        std::ifstream file(state.path() / NotificationLog::fileName);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    TemporaryDirectory state;
    ManualClock clock{Date::fromUnixTime(1740837909)};
    std::vector<Answer> answers;
    std::vector<NotificationCapability> capabilities;
    std::unique_ptr<Notifier> notifier;
};

TEST_F(NotifierTests, PlansBecomeNotifyCallsByTheirStyle) {
    const StandInServer server({"actions", "body", "body-markup"});
    waitUntilReady();

    // An empty title posts nothing, which is why three deliveries make two Notify calls.
    notifier->deliver({NotificationStyle::persistent, "", "", "", {NotificationAction::view}, {}});
    notifier->deliver({NotificationStyle::persistent,
                       "<i>Chrome</i> is using a lot of data",
                       "1.2 GB in 5min · limit 1 GB",
                       "Budget <b>&</b> 人",
                       {NotificationAction::snooze, NotificationAction::suspend,
                        NotificationAction::allowlist, NotificationAction::view},
                       {"<i>Chrome</i>"}});
    notifier->deliver({NotificationStyle::transient,
                       "Chrome is using a lot of data",
                       "1.2 GB in 5min · limit 1 GB",
                       "",
                       {},
                       {"Chrome"}});
    const QJsonObject transient = server.waitForNotify(2);
    const QJsonArray calls = server.calls(QStringLiteral("Notify"));
    ASSERT_EQ(calls.size(), 2) << "a plan without a title posts nothing";
    const QJsonObject persistent = calls.first().toObject();

    EXPECT_EQ(persistent.value("appName").toString(), "Tollward");
    EXPECT_EQ(persistent.value("replacesId").toInteger(), 0);
    EXPECT_EQ(persistent.value("appIcon").toString(), "dialog-warning");
    // The summary is plain text to every server; the body is markup to this one.
    EXPECT_EQ(persistent.value("summary").toString(), "<i>Chrome</i> is using a lot of data");
    // The second and third fields join with a newline; for a server with body-markup, <, > and &
    // are escaped so they show literally, and the non-ASCII character passes through unchanged.
    EXPECT_EQ(persistent.value("body").toString(),
              QString::fromUtf8("1.2 GB in 5min · limit 1 GB\nBudget &lt;b&gt;&amp;&lt;/b&gt; 人"));
    // Each offered action adds its key and label in plan order, and default with Show details ends
    // the list.
    EXPECT_EQ(strings(persistent.value("actions")),
              QStringList({"snooze", "Snooze 15 min", "suspend", "Pause", "allowlist",
                           "Never limit", "view", "Show details", "default", "Show details"}));
    // Hint values carry D-Bus type letters: y a byte, s a string, b a boolean.
    EXPECT_EQ(persistent.value("hints").toObject(),
              QJsonObject({{"urgency", "y:2"}, {"sound-name", "s:message-new-instant"}}));
    EXPECT_EQ(persistent.value("expireTimeout").toInt(), 0) << "stays until answered";

    EXPECT_EQ(transient.value("appIcon").toString(), "dialog-information");
    // An empty third field adds no newline.
    EXPECT_EQ(transient.value("body").toString(), QString::fromUtf8("1.2 GB in 5min · limit 1 GB"));
    EXPECT_EQ(strings(transient.value("actions")), QStringList({"default", "Show details"}));
    EXPECT_EQ(transient.value("hints").toObject(),
              QJsonObject({{"urgency", "y:1"}, {"suppress-sound", "b:true"}}));
    // -1 leaves the display time to the server.
    EXPECT_EQ(transient.value("expireTimeout").toInt(), -1);
}

// A server that tells what it can do this long after it is asked.
constexpr std::chrono::milliseconds slowAnswer{300};
// Title A and a body holding the three characters that markup escapes, with no actions or apps.
const NotificationPlan markedUp{NotificationStyle::transient, "A", "<b>x</b> & y", "", {}, {}};
// The body as it must reach a markup-capable server.
const QString escaped = "&lt;b&gt;x&lt;/b&gt; &amp; y";

TEST_F(NotifierTests, BodiesGoPlainToASlowServerWithoutMarkupOnceItIsReported) {
    // The server takes 300 ms to report that it lacks body-markup; waitUntilReady holds off the
    // delivery until then, so the body goes unescaped.
    const StandInServer server({"actions", "body"}, slowAnswer);
    waitUntilReady();
    notifier->deliver(markedUp);
    EXPECT_EQ(server.waitForNotify(1).value("body").toString(), "<b>x</b> & y");
}

TEST_F(NotifierTests, DeliveriesWaitForASlowServerToTellHowItShowsABody) {
    // At start, and after each change of server: each is sent what it shows as written.
    const std::vector<std::pair<QStringList, QString>> servers = {
        {{"actions", "body"}, "<b>x</b> & y"},
        {{"actions", "body", "body-markup"}, escaped},
        {{"actions", "body"}, "<b>x</b> & y"},
    };
    // Each server is delivered to at once, before it has reported; the expected body shows the
    // notifier waited for this server's report rather than reusing the last one.
    for (const auto& [told, body] : servers) {
        auto server = std::make_unique<StandInServer>(told, slowAnswer);
        notifier->deliver(markedUp);
        EXPECT_EQ(server->waitForNotify(1).value("body").toString(), body)
            << told.join(' ').toStdString();
        const std::size_t seen = capabilities.size();
        // Destroying the server ends the process and frees the name; waiting for the unauthorized
        // report makes the next server a fresh arrival.
        server.reset();
        EXPECT_FALSE(capabilityAfter(seen).authorized) << "the notifier saw it go";
    }
}

TEST_F(NotifierTests, ASilentServerIsSentTheSafeFormOnceTheWaitIsOver) {
    // The server records calls but never answers GetCapabilities.
    const StandInServer server({"actions", "body"}, StandInServer::never);
    notifier->deliver(markedUp);
    // Once the notifier stops waiting, it sends the escaped body.
    EXPECT_EQ(server.waitForNotify(1).value("body").toString(), escaped);
    EXPECT_TRUE(capabilities.empty()) << "sent before the server said anything";
}

TEST_F(NotifierTests, OnlyTheServersAnswersToOfferedKeysOfOurNotificationsCount) {
    const StandInServer server;
    waitUntilReady();
    notifier->deliver(
        persistentPlan({NotificationAction::snooze, NotificationAction::suspend}, {"A", "B"}));
    const std::uint32_t first = idOf(waitForPosted(server, 1));

    server.invokeAction(first + 100, "snooze");  // an id this run never posted
    server.invokeAction(first, "terminate");     // a key the notification did not offer
    // Keys match exactly, so a differently cased key is refused.
    server.invokeAction(first, "Snooze");
    // Right id and key, but sent from the forger's connection.
    forge("ActionInvoked", {QVariant::fromValue(uint{first}), QStringLiteral("snooze")});
    // The id arrives as a string rather than a uint.
    forge("ActionInvoked", {QStringLiteral("1"), QStringLiteral("snooze")});
    // The only genuine signal with an offered key.
    server.invokeAction(first, "suspend");
    ASSERT_TRUE(waitForAnswers(1));
    // Exact equality shows none of the earlier signals made an answer.
    EXPECT_EQ(answers, (std::vector<Answer>{{NotificationAction::suspend, {"A", "B"}}}));

    // Answered once, the id is forgotten; the click on a notification without buttons is `view`.
    server.invokeAction(first, "snooze");
    notifier->deliver({NotificationStyle::transient, "Note", "", "", {}, {"C"}});
    const std::uint32_t second = idOf(waitForPosted(server, 2));
    // A notification offering no buttons refuses snooze; its default key maps to view.
    server.invokeAction(second, "snooze");
    server.invokeAction(second, "default");
    ASSERT_TRUE(waitForAnswers(2));
    EXPECT_EQ(answers, (std::vector<Answer>{{NotificationAction::suspend, {"A", "B"}},
                                            {NotificationAction::view, {"C"}}}));
}

TEST_F(NotifierTests, AClosedNotificationTakesNoAnswerButAForgedCloseIsIgnored) {
    const StandInServer server;
    waitUntilReady();
    notifier->deliver(persistentPlan({NotificationAction::resume}, {"A"}));
    notifier->deliver(persistentPlan({NotificationAction::resume}, {"B"}));
    const std::uint32_t second = idOf(waitForPosted(server, 2));
    const std::uint32_t first = idOf(server.calls("Notify").first().toObject());

    // A close forged with the first id must not forget it, so its resume below still answers.
    forge("NotificationClosed", {QVariant::fromValue(uint{first}), QVariant::fromValue(2U)});
    // The server's own close forgets the second, so its resume is refused.
    server.close(second);
    server.invokeAction(second, "resume");
    server.invokeAction(first, "resume");
    ASSERT_TRUE(waitForAnswers(1));
    EXPECT_EQ(answers, (std::vector<Answer>{{NotificationAction::resume, {"A"}}}));
}

TEST_F(NotifierTests, IdsOfAServerThatWentAwayAreForgotten) {
    auto server = std::make_unique<StandInServer>();
    waitUntilReady();
    notifier->deliver(persistentPlan({NotificationAction::snooze}, {"old"}));
    const std::uint32_t oldId = idOf(waitForPosted(*server, 1));

    std::size_t seen = capabilities.size();
    server.reset();
    // The server's departure is reported as unauthorized.
    EXPECT_FALSE(capabilityAfter(seen).authorized);
    seen = capabilities.size();
    server = std::make_unique<StandInServer>();
    EXPECT_TRUE(capabilityAfter(seen).authorized) << "a new server refreshes by itself";
    server->invokeAction(oldId, "snooze");  // its own notification 1, not ours

    notifier->deliver(persistentPlan({NotificationAction::snooze}, {"new"}));
    const std::uint32_t newId = idOf(waitForPosted(*server, 1));
    // Only the entry remembered from the new server answers, with apps new, though the id is the
    // same.
    ASSERT_EQ(newId, oldId) << "the new server hands out the same id again";
    server->invokeAction(newId, "snooze");
    ASSERT_TRUE(waitForAnswers(1));
    EXPECT_EQ(answers, (std::vector<Answer>{{NotificationAction::snooze, {"new"}}}));
}

TEST_F(NotifierTests, AuthorizedWhileAServerAnswersAndLogged) {
    // No server runs yet, so the refresh reports unauthorized while the in-app channel still
    // allows notifying.
    const NotificationCapability none = refreshed();
    EXPECT_FALSE(none.authorized);
    EXPECT_TRUE(none.alertsEnabled);
    EXPECT_TRUE(none.inAppChannelAvailable);
    EXPECT_TRUE(none.canNotify()) << "the toasts remain";

    std::size_t seen = capabilities.size();
    // Without a server, a request cannot authorize.
    notifier->requestAuthorization();
    EXPECT_FALSE(capabilityAfter(seen).authorized);

    seen = capabilities.size();
    const StandInServer server;
    EXPECT_TRUE(capabilityAfter(seen).authorized) << "the server's arrival flips it";
    seen = capabilities.size();
    notifier->requestAuthorization();
    EXPECT_TRUE(capabilityAfter(seen).authorized);

    const std::string denied = "notification settings: authStatus=1 alert=0 canNotify=true\n";
    const std::string granted = "notification settings: authStatus=2 alert=0 canNotify=true\n";
    const std::string stamp = "[2025-03-01 14:05:09 +0000] ";
    // The clock never moves, so every line has one stamp. The six lines follow the calls: the
    // first refresh, the first request and its report, the server's arrival, the second request
    // and its report; each capability line carries an extra newline.
    EXPECT_EQ(log(), stamp + denied + "\n" +                        //
                         stamp + "authorization granted=false\n" +  //
                         stamp + denied + "\n" +                    //
                         stamp + granted + "\n" +                   //
                         stamp + "authorization granted=true\n" +   //
                         stamp + granted + "\n");
}

}  // namespace
}  // namespace tollward
