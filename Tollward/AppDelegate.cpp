/*
 * Gives the program one clean-up path. The clean-up runs once, whether the event loop is left
 * through aboutToQuit or a termination signal is read on the main loop. The termination object
 * calls cleanUp and then exits with status 0, and cleanedUp_ stops the second path from running
 * the clean-up again.
 */
#include "Tollward/AppDelegate.hpp"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <utility>

namespace tollward {

AppDelegate::AppDelegate(std::function<void()> cleanup, QObject* parent)
    : QObject(parent),
      cleanup_(std::move(cleanup)),
      termination_([this] { cleanUp(); }, [] { QCoreApplication::exit(0); }) {
    // Leaving the event loop by any road (Quit, the session ending) comes through here.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            &AppDelegate::cleanUp);
}

AppDelegate::~AppDelegate() = default;

bool AppDelegate::installTermination() {
    // A second call finds the notifier already made and succeeds without installing anything
    // again.
    if (signals_ != nullptr) {
        return true;
    }
    if (!termination_.install()) {
        return false;
    }
    // The notifier has this object as its parent, so the two go away together.
    signals_ = new QSocketNotifier(termination_.descriptor(), QSocketNotifier::Read, this);
    connect(signals_, &QSocketNotifier::activated, this, [this] { termination_.handleReadable(); });
    return true;
}

void AppDelegate::cleanUp() {
    if (cleanedUp_) {
        return;
    }
    // The flag is set before the clean-up runs, so a call that reaches cleanUp again while it runs
    // returns at once.
    cleanedUp_ = true;
    if (cleanup_) {
        cleanup_();
    }
}

}  // namespace tollward
