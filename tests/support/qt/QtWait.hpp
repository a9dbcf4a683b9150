#pragma once

#include <QTest>
#include <functional>

namespace tollward::testing {

// Runs the event loop until the predicate holds or the generous deadline passes; true when it
// held. For waits on timers, threads and other processes.
inline bool waitForEvents(const std::function<bool()>& predicate, int milliseconds = 30000) {
    return QTest::qWaitFor(predicate, milliseconds);
}

}  // namespace tollward::testing
