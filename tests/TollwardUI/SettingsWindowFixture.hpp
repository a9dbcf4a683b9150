#pragma once

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <filesystem>
#include <string>

#include "TollwardCore/Foundation/Json.hpp"
#include "tests/TollwardUI/ViewTesting.hpp"
#include "tests/support/EngineHarness.hpp"

// Helpers for driving the settings and onboarding windows as a person does: widgets found by
// their accessible names, text typed key by key, the result read back from the state files.
namespace tollward::testing {

// The name assistive technology reads for the widget: the one set for it, else what it shows
// (a button's or label's text).
inline QString accessibleNameOf(QWidget* widget) {
    if (!widget->accessibleName().isEmpty()) {
        return widget->accessibleName();
    }
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible != nullptr ? accessible->text(QAccessible::Name) : QString();
}

// The `index`-th widget of the type under `root` with the accessible name, in creation order;
// fails the test when there is none.
template <typename T = QWidget>
T* named(const QWidget& root, const QString& name, int index = 0) {
    int seen = 0;
    for (T* widget : root.findChildren<T*>()) {
        if (accessibleNameOf(widget) == name && seen++ == index) {
            return widget;
        }
    }
    ADD_FAILURE() << "no " << T::staticMetaObject.className() << " named " << name.toStdString()
                  << " #" << index;
    return nullptr;
}

// Whether a label under `root` that would be visible with it shows exactly this text.
inline bool showsText(QWidget& root, const QString& text) {
    return visibleTexts(root).contains(text);
}

// Runs what the views queued for this turn of the event loop.
inline void settle() {
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Tells the program that the screens changed, as the window system does when a screen is
// unplugged or a panel comes, and runs what that queued.
inline void screensChanged() {
    QScreen* screen = QGuiApplication::primaryScreen();
    Q_EMIT screen->availableGeometryChanged(screen->availableGeometry());
    settle();
}

// Replaces the field's text by typing, then presses Return (or the given key, Tab to move on).
inline void typeInto(QLineEdit* field, const QString& text, Qt::Key commit = Qt::Key_Return) {
    ASSERT_NE(field, nullptr);
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, commit);
    settle();
}

// Removes the settings file, so that a test can tell whether anything was saved since.
inline void forgetSavedSettings(const EngineHarness& harness) {
    std::filesystem::remove(harness.directory.path() / "settings.json");
}

inline Json::Value storedSettings(const EngineHarness& harness) {
    auto settings = harness.readJson("settings.json");
    EXPECT_TRUE(settings.has_value());
    return settings.value_or(Json::Value::object());
}

inline Json::Value storedActiveProfile(const EngineHarness& harness) {
    const Json::Value settings = storedSettings(harness);
    for (const auto& profile : settings["profiles"]) {
        if (profile["id"] == settings["activeProfileID"]) {
            return profile;
        }
    }
    ADD_FAILURE() << "no active profile stored";
    return Json::Value::object();
}

// The locale numbers are typed and shown in, for one test.
class ScopedLocale {
public:
    explicit ScopedLocale(const QLocale& locale) : previous_(QLocale()) {
        QLocale::setDefault(locale);
    }
    ~ScopedLocale() { QLocale::setDefault(previous_); }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    QLocale previous_;
};

}  // namespace tollward::testing
