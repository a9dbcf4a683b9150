/*
 * Checks which addresses `UrlOpener` lets through, and that `DesktopUrlOpener` passes the accepted
 * ones to the desktop through `QDesktopServices`. The table test uses a recording opener. The
 * desktop test registers a local QObject as the handler for four schemes and compares what it
 * received.
 */
#include "TollwardUI/Runtime/UrlOpener.hpp"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QObject>
#include <vector>

#include "TollwardUI/Runtime/DesktopUrlOpener.hpp"
#include "tests/support/qt/RecordingUrlOpener.hpp"

namespace tollward {
namespace {

TEST(UrlOpenerTests, OnlyHttpsWithAHostAndMailWithARecipientIsOpened) {
    // The case of the scheme does not matter. Plain http, https without a host, an empty mailto,
    // other schemes, a bare host and an address with a space are all refused.
    const struct {
        const char* address;
        bool opened;
    } table[] = {
        {"https://tollward.example/releases/1.2", true},
        {"HTTPS://tollward.example", true},
        {"mailto:support@tollward.example?subject=Tollward%20feedback%20(1.0)", true},
        {"http://tollward.example", false},
        {"https://", false},
        {"https:///path", false},
        {"mailto:", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"x-apple.systempreferences:com.apple.Network-Settings.extension", false},
        {"tollward.example", false},
        {"https://tollward.example/a b", false},
        {"", false},
    };
    for (const auto& row : table) {
        testing::RecordingUrlOpener opener;
        EXPECT_EQ(opener.open(row.address), row.opened) << row.address;
        EXPECT_EQ(opener.opened.size(), row.opened ? 1U : 0U) << row.address;
    }
}

// Stands in for the browser and the mail program.
class Desktop : public QObject {
    Q_OBJECT

public:
    std::vector<QUrl> received;

public Q_SLOTS:
    // This is a public slot because `setUrlHandler` invokes the handler by the method name `open`.
    void open(const QUrl& url) { received.push_back(url); }
};

TEST(UrlOpenerTests, TheDesktopOpenerHandsCheckedAddressesToTheDesktop) {
    Desktop desktop;
    for (const char* scheme : {"https", "http", "mailto", "file"}) {
        // Handlers are registered for `http` and `file` too, so a refused address that slipped
        // through would appear in `received`.
        QDesktopServices::setUrlHandler(scheme, &desktop, "open");
    }
    DesktopUrlOpener opener;
    EXPECT_TRUE(opener.open("https://tollward.example/"));
    EXPECT_FALSE(opener.open("http://tollward.example/"));
    EXPECT_FALSE(opener.open("file:///etc/passwd"));
    EXPECT_TRUE(opener.open("mailto:support@tollward.example"));
    for (const char* scheme : {"https", "http", "mailto", "file"}) {
        QDesktopServices::unsetUrlHandler(scheme);
    }
    EXPECT_EQ(desktop.received, (std::vector<QUrl>{QUrl("https://tollward.example/"),
                                                   QUrl("mailto:support@tollward.example")}));
}

}  // namespace
}  // namespace tollward

#include "UrlOpenerTests.moc"
