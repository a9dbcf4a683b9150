#pragma once

#include <QObject>
#include <functional>

#include "TollwardCore/Platform/TerminationTollward.hpp"

class QSocketNotifier;

namespace tollward {

// How the program ends: its clean-up runs exactly once, whichever way the end comes (Quit,
// which leaves the event loop, or SIGTERM, SIGINT or SIGHUP, read on the main loop), and the
// event loop is then left with status 0. Create it on the main thread of a running
// QApplication; the signals must have been blocked since the start of main.
class AppDelegate final : public QObject {
    Q_OBJECT

public:
    explicit AppDelegate(std::function<void()> cleanup, QObject* parent = nullptr);
    ~AppDelegate() override;
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // Starts reading the signals on the main loop; false when that is impossible, in which
    // case they stay blocked and only Quit ends the program.
    bool installTermination();

    // Runs the clean-up unless it has run already.
    void cleanUp();
    [[nodiscard]] bool hasCleanedUp() const noexcept { return cleanedUp_; }

private:
    std::function<void()> cleanup_;
    bool cleanedUp_ = false;
    TerminationTollward termination_;
    QSocketNotifier* signals_ = nullptr;
};

}  // namespace tollward
