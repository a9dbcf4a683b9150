#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QWidget>

#include "tests/TollwardUI/SettingsWindowFixture.hpp"
#include "tests/TollwardUI/ViewTesting.hpp"
#include "tests/support/qt/TabKey.hpp"

namespace tollward::testing {

// One step of a person using the keyboard alone: Tab to the control named `control` and press
// `key` on it; the focus is then on `focused`, and the next Tab goes to `tabbedTo`.
struct KeyboardStep {
    QString control;
    Qt::Key key;
    QString focused;
    QString tabbedTo;
};

// Takes the step in the shown window; with `picture`, saves what the window shows once the key
// has acted, before the Tab.
inline void take(QWidget& window, const KeyboardStep& step, const QString& picture = {}) {
    SCOPED_TRACE(step.control.toStdString());
    tabTo(window, named<QWidget>(window, step.control));
    press(window, step.key);
    settle();
    EXPECT_EQ(focusedName(), step.focused);
    if (!picture.isEmpty()) {
        savePicture(window, picture);
    }
    pressTab(window);
    EXPECT_EQ(focusedName(), step.tabbedTo);
}

}  // namespace tollward::testing
