#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QStyle>
#include <QStyleOption>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace tollward::testing {

// Presses the key in the shown window as the window system delivers it: to the widget with the
// focus, else to the window.
inline void press(QWidget& window, Qt::Key key) {
    QTest::keyClick(window.windowHandle(), key);
}

inline void pressTab(QWidget& window) {
    press(window, Qt::Key_Tab);
}

// Presses Tab until the control has the focus, as a person without a pointer reaches it; fails
// the test when Tab went round the whole window without reaching it.
inline void tabTo(QWidget& window, const QWidget* control) {
    ASSERT_NE(control, nullptr);
    const auto stops = window.findChildren<QWidget*>().size() + 1;
    for (qsizetype pressed = 0; pressed < stops && QApplication::focusWidget() != control;
         ++pressed) {
        pressTab(window);
    }
    ASSERT_EQ(QApplication::focusWidget(), control)
        << "Tab never reached " << control->accessibleName().toStdString();
}

// The name screen readers give the widget that has the keyboard focus; "(none)" without one.
inline QString focusedName() {
    const QWidget* focus = QApplication::focusWidget();
    return focus != nullptr ? focus->accessibleName() : QStringLiteral("(none)");
}

// Whether the widget has the keyboard focus and is drawn so: Qt's styles draw the focus frame
// only once a key has moved the focus in the widget's window.
inline bool drawsFocusFrame(const QWidget& widget) {
    QStyleOption option;
    option.initFrom(&widget);
    return widget.hasFocus() && option.state.testFlag(QStyle::State_HasFocus) &&
           option.state.testFlag(QStyle::State_KeyboardFocusChange);
}

}  // namespace tollward::testing
