#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>

// GoogleTest's entry for the tests of the Qt layers: one application object for the whole run,
// on the offscreen platform unless the environment chooses another.
int main(int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
