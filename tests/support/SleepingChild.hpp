#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>

namespace tollward::testing {

// A `/bin/sleep` started by the test itself, the only kind of process a test may signal.
// Killed and reaped on destruction.
class SleepingChild {
public:
    // With `ignoreTerminate` the child ignores SIGTERM, as an app that does not quit when asked.
    explicit SleepingChild(bool ignoreTerminate = false);
    // A child started under `pid`, which must be free, as a reused pid would be; nothing where
    // the system does not let this process choose (that takes CAP_SYS_ADMIN).
    [[nodiscard]] static std::unique_ptr<SleepingChild> withPid(std::int32_t pid);
    // A child leading a session and a process group of its own, as `setsid sleep` starts one.
    [[nodiscard]] static std::unique_ptr<SleepingChild> inSessionOfItsOwn();
    ~SleepingChild();
    SleepingChild(const SleepingChild&) = delete;
    SleepingChild& operator=(const SleepingChild&) = delete;

    [[nodiscard]] std::int32_t pid() const noexcept { return static_cast<std::int32_t>(pid_); }
    // The state letter of /proc/<pid>/stat ('S' sleeping, 'T' stopped, 'Z' zombie), or '?' once
    // reaped or unreadable.
    [[nodiscard]] char state() const;
    // Waits until the child has ended and reaps it; false when it did not end in time.
    bool waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // How the reaped child ended (the waitpid status); meaningful after waitForExit.
    [[nodiscard]] int exitStatus() const noexcept { return status_; }

private:
    explicit SleepingChild(pid_t started) : pid_(started) {}

    pid_t pid_ = -1;
    bool reaped_ = false;
    int status_ = 0;
};

}  // namespace tollward::testing
