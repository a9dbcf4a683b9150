/*
 * Starts a child that turns into `/bin/sleep 120` by a plain fork, by clone3 with a chosen pid, or
 * after setsid in a new session. The destructor kills and reaps it unless waitForExit already
 * reaped it. state reads the kernel's /proc stat line, and waitForExit polls waitpid through
 * waitFor and keeps the status.
 */
#include "tests/support/SleepingChild.hpp"

#include <linux/sched.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "tests/support/WaitFor.hpp"

namespace tollward::testing {

namespace {

// In the forked child of a test that may run threads: async-signal-safe calls only.
[[noreturn]] void becomeSleeper(bool ignoreTerminate) {
    ::signal(SIGTERM, ignoreTerminate ? SIG_IGN : SIG_DFL);
    // Exec keeps the blocked-signal mask, so a mask inherited from a test thread could block
    // SIGTERM or SIGCONT in the sleeper; clearing it makes the child take signals as a fresh
    // process would, while SIG_IGN above also survives exec.
    sigset_t empty;
    ::sigemptyset(&empty);
    ::sigprocmask(SIG_SETMASK, &empty, nullptr);
    // Writable arrays, since execv takes `char*` arguments; the sleep outlasts any test and the
    // destructor kills it anyway.
    char sleepPath[] = "/bin/sleep";
    char seconds[] = "120";
    char* argv[] = {sleepPath, seconds, nullptr};
    ::execv(sleepPath, argv);
    ::_exit(127);
}

}  // namespace

SleepingChild::SleepingChild(bool ignoreTerminate) {
    pid_ = ::fork();
    if (pid_ < 0) {
        throw std::runtime_error("fork failed");
    }
    // Only the child sees 0; becomeSleeper never returns, so the child never runs the rest of the
    // constructor.
    if (pid_ == 0) {
        becomeSleeper(ignoreTerminate);
    }
}

std::unique_ptr<SleepingChild> SleepingChild::withPid(std::int32_t pid) {
    // set_tid points at the single pid asked for, and exit_signal SIGCHLD makes the child reapable
    // by waitpid like a forked one.
    std::uint64_t wanted = static_cast<std::uint64_t>(pid);
    clone_args arguments{};
    arguments.exit_signal = SIGCHLD;
    arguments.set_tid = reinterpret_cast<std::uintptr_t>(&wanted);
    arguments.set_tid_size = 1;
    const long started = ::syscall(SYS_clone3, &arguments, sizeof arguments);
    // Like fork, clone3 returns 0 in the child and the new pid in the parent.
    if (started == 0) {
        becomeSleeper(false);
    }
    // Unlike the constructor, a refused clone3 (pid taken, or no right to pick pids) gives null
    // instead of throwing.
    if (started < 0) {
        return nullptr;
    }
    return std::unique_ptr<SleepingChild>(new SleepingChild(static_cast<pid_t>(started)));
}

std::unique_ptr<SleepingChild> SleepingChild::inSessionOfItsOwn() {
    const pid_t started = ::fork();
    if (started < 0) {
        throw std::runtime_error("fork failed");
    }
    // setsid runs in the child before exec, so the sleep keeps its own session and group.
    if (started == 0) {
        ::setsid();
        becomeSleeper(false);
    }
    return std::unique_ptr<SleepingChild>(new SleepingChild(started));
}

SleepingChild::~SleepingChild() {
    // Once reaped the pid may belong to another process, so it is only killed while unreaped; the
    // blocking waitpid leaves no zombie.
    if (!reaped_ && pid_ > 0) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

char SleepingChild::state() const {
    if (reaped_) {
        return '?';
    }
    std::ifstream file("/proc/" + std::to_string(pid_) + "/stat");
    std::stringstream contents;
    contents << file.rdbuf();
    const std::string text = contents.str();
    // The command in parentheses may hold spaces; the state follows the last ')'.
    const auto close = text.rfind(')');
    // The line reads like `123 (sleep) S 1 ...`: with ')' at index 10 the state is at index 12, so
    // at least two characters must follow it.
    if (close == std::string::npos || close + 2 >= text.size()) {
        return '?';
    }
    return text[close + 2];
}

bool SleepingChild::waitForExit(std::chrono::milliseconds timeout) {
    if (reaped_) {
        return true;
    }
    return waitFor(
        [this] {
            // WNOHANG gives 0 while the child runs and its pid once reaped, which also fills
            // status_.
            const pid_t result = ::waitpid(pid_, &status_, WNOHANG);
            reaped_ = result == pid_;
            return reaped_;
        },
        timeout);
}

}  // namespace tollward::testing
