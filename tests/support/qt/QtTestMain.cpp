#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>

#include "TollwardUI/Kit/DoubleClickGuard.hpp"

// GoogleTest's entry for the tests of the Qt layers: one application object for the whole run,
// on the offscreen platform unless the environment chooses another, taking clicks as the program
// does.
int main(int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    const tollward::DoubleClickGuard doubleClicks;
    return RUN_ALL_TESTS();
}
