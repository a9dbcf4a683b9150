#include <malloc.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <variant>

#include "Tollward/AppIdentity.hpp"
#include "Tollward/InstanceLock.hpp"
#include "Tollward/TollwardApp.hpp"
#include "TollwardCore/Platform/TerminationTollward.hpp"
#include "TollwardCore/Storage/Persistence.hpp"
#include "TollwardUI/Kit/DoubleClickGuard.hpp"

namespace tollward {

namespace {

// Toasts and the panel place their own windows, which needs X11: under a Wayland session the
// program runs on XWayland unless the user chose a platform.
void preferX11() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
}

// The periodic save writes the ledger's text into one large buffer on a pool thread. Once such a
// buffer is freed, the C library raises its threshold for giving large blocks their own
// mapping, so later buffers are cut from the heap and their pages stay resident: after an hour
// of a hundred apps the program held several times the memory it used. A fixed threshold
// gives every large buffer back when it is freed.
void returnLargeBlocks() {
    constexpr int largeBlock = 256 * 1024;
    mallopt(M_MMAP_THRESHOLD, largeBlock);
}

}  // namespace

int TollwardApp::run(int argc, char** argv) {
    returnLargeBlocks();
    // Before Qt starts any thread, so that none of them takes the signals.
    TerminationTollward::blockSignals();

    // Before anything is read or shown: a second instance leaves everything as it is.
    auto lock = InstanceLock::acquire(Persistence::directory());
    if (std::holds_alternative<InstanceLock::Held>(lock)) {
        std::fprintf(stderr, "Tollward is already running for this user (state directory %s).\n",
                     Persistence::directory().c_str());
        return EXIT_FAILURE;
    }
    if (const auto* failed = std::get_if<InstanceLock::Failed>(&lock)) {
        std::fprintf(stderr, "Tollward cannot start: %s.\n", failed->reason.c_str());
        return EXIT_FAILURE;
    }
    // No save of ours is under way now: a temporary file is what a killed save left behind.
    Persistence::removeStaleTemporaries(Persistence::directory());

    preferX11();
    QApplication application(argc, argv);
    AppIdentity::apply();
    const DoubleClickGuard doubleClicks;
    // The program lives in the tray; closing its last window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    TollwardApp program;
    return QApplication::exec();
}

}  // namespace tollward
