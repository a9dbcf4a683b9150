/*
 * Turns SIGTERM, SIGINT and SIGHUP into reads on a signalfd. The signals are blocked, install
 * opens a non-blocking descriptor for them, and handleReadable reads it, then runs the clean-up
 * and then the ending, or exits. blockSignals must run before threads start, and install must run
 * before the main loop watches descriptor().
 */
#include "TollwardCore/Platform/TerminationTollward.hpp"

#include <errno.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

namespace tollward {

namespace {

sigset_t terminationSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    return signals;
}

}  // namespace

bool TerminationTollward::blockSignals() noexcept {
    const sigset_t signals = terminationSignals();
    // pthread_sigmask changes only the calling thread's mask; threads created after it inherit
    // that mask.
    return pthread_sigmask(SIG_BLOCK, &signals, nullptr) == 0;
}

TerminationTollward::TerminationTollward(Cleanup cleanup, Ending ending)
    : cleanup_(std::move(cleanup)), ending_(std::move(ending)) {}

TerminationTollward::~TerminationTollward() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        // With nobody left to read them, the signals take their default effect again rather
        // than wait unseen.
        const sigset_t signals = terminationSignals();
        pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
    }
}

bool TerminationTollward::install() {
    if (descriptor_ >= 0) {
        return true;
    }
    // Blocking again here is harmless; only the early block in main covers other threads.
    if (!blockSignals()) {
        return false;
    }
    const sigset_t signals = terminationSignals();
    // The signals must already be blocked, or they would take their default action instead of
    // queuing for the descriptor.
    descriptor_ = ::signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);
    return descriptor_ >= 0;
}

void TerminationTollward::handleReadable() {
    if (descriptor_ < 0) {
        return;
    }
    signalfd_siginfo info{};
    for (;;) {
        const ssize_t count = ::read(descriptor_, &info, sizeof info);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // A short read, or EAGAIN once the queue is empty, returns without running the clean-up.
        if (count != static_cast<ssize_t>(sizeof info)) {
            return;
        }
        // Reading stops at the first of the three signals, and only that leads on to the clean-up.
        if (info.ssi_signo == SIGTERM || info.ssi_signo == SIGINT || info.ssi_signo == SIGHUP) {
            break;
        }
    }
    if (cleanup_) {
        cleanup_();
    }
    if (ending_) {
        ending_();
        return;
    }
    // std::exit runs static destructors and atexit handlers, but not the destructors of objects on
    // the stack.
    std::exit(0);
}

}  // namespace tollward
