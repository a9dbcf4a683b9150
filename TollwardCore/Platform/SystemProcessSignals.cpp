#include "TollwardCore/Platform/SystemProcessSignals.hpp"

#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "TollwardCore/Platform/ProcText.hpp"
#include "TollwardCore/Platform/StopState.hpp"

namespace tollward {

namespace {

// Everything below runs in forked children of a possibly multi-threaded program, so it sticks
// to async-signal-safe calls and touches only memory prepared before the fork.

[[noreturn]] void writeErrorAndExit(int pipeFd, int code) {
    const int error = errno;
    [[maybe_unused]] const auto written = ::write(pipeFd, &error, sizeof error);
    ::_exit(code);
}

void markDescriptorsCloseOnExec(int firstFd, int descriptorLimit) {
    if (::close_range(static_cast<unsigned>(firstFd), ~0U, CLOSE_RANGE_CLOEXEC) == 0) {
        return;
    }
    for (int fd = firstFd; fd < descriptorLimit; ++fd) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
}

void resetSignals() {
    for (int number = 1; number < NSIG; ++number) {
        if (number != SIGKILL && number != SIGSTOP) {
            ::signal(number, SIG_DFL);
        }
    }
    sigset_t empty;
    ::sigemptyset(&empty);
    ::sigprocmask(SIG_SETMASK, &empty, nullptr);
}

bool sendThrough(int held, int signo) {
    return ::syscall(SYS_pidfd_send_signal, held, signo, nullptr, 0U) == 0;
}

// Called directly: the C library's own wrappers are newer than some systems we run on.
int holdProcess(std::int32_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0U));
}

[[noreturn]] void execDetached(const char* path, char* const* argv, char* const* envp, int errorFd,
                               int descriptorLimit) {
    const int devNull = ::open("/dev/null", O_RDWR);
    if (devNull < 0 || ::dup2(devNull, STDIN_FILENO) < 0 || ::dup2(devNull, STDOUT_FILENO) < 0 ||
        ::dup2(devNull, STDERR_FILENO) < 0) {
        writeErrorAndExit(errorFd, 127);
    }
    // The error pipe is close-on-exec already; everything else inherited goes too, so the shell
    // cannot hold open a pipe that another part of the program waits on.
    markDescriptorsCloseOnExec(STDERR_FILENO + 1, descriptorLimit);
    resetSignals();
    ::execve(path, argv, envp);
    writeErrorAndExit(errorFd, 127);
}

// The stat texts of the process's threads that could be read; none when they cannot be listed.
std::vector<std::string> threadStats(const std::string& process) {
    std::vector<std::string> stats;
    std::error_code error;
    std::filesystem::directory_iterator threads(process + "/task", error);
    for (; !error && threads != std::filesystem::directory_iterator(); threads.increment(error)) {
        // A thread that ended meanwhile has nothing to read.
        if (auto stat = ProcText::read((threads->path() / "stat").string())) {
            stats.push_back(std::move(*stat));
        }
    }
    return stats;
}

}  // namespace

SystemProcessSignals::~SystemProcessSignals() {
    for (const auto* held : {&stopped_, &launched_}) {
        for (const auto& [pid, descriptor] : *held) {
            ::close(descriptor);
        }
    }
}

int SystemProcessSignals::takeOut(std::map<std::int32_t, int>& held, std::int32_t pid) {
    const auto node = held.extract(pid);
    return node ? node.mapped() : -1;
}

bool SystemProcessSignals::send(std::int32_t pid, int signo) {
    if (pid < 1) {
        return false;
    }
    if (signo == SIGCONT) {
        const std::lock_guard lock(mutex_);
        if (const int held = takeOut(stopped_, pid); held >= 0) {
            // The process stopped, or nothing: its pid may belong to another by now.
            const bool sent = sendThrough(held, SIGCONT);
            ::close(held);
            return sent;
        }
    }
    return ::kill(pid, signo) == 0;
}

bool SystemProcessSignals::sendChecked(std::int32_t pid, int signo,
                                       const std::function<bool()>& isSame) {
    if (pid < 1) {
        return false;
    }
    // The signal goes through the descriptor, so it reaches the held process or nothing: should
    // that process end and its pid pass on meanwhile, `isSame` reads the newcomer and says no,
    // and even a yes would not reach it.
    const int held = holdProcess(pid);
    if (held < 0) {
        if (errno == ESRCH) {
            return false;
        }
        return isSame() && send(pid, signo);
    }
    const bool sent = isSame() && sendThrough(held, signo);
    if (sent && signo == SIGSTOP) {
        // Kept until the process is continued, so that SIGCONT finds the very process stopped.
        const std::lock_guard lock(mutex_);
        if (const int earlier = takeOut(stopped_, pid); earlier >= 0) {
            ::close(earlier);
        }
        stopped_.emplace(pid, held);
        return true;
    }
    ::close(held);
    return sent;
}

void SystemProcessSignals::release(std::int32_t pid) {
    const std::lock_guard lock(mutex_);
    if (const int held = takeOut(stopped_, pid); held >= 0) {
        ::close(held);
    }
}

bool SystemProcessSignals::isAlive(std::int32_t pid) {
    if (pid < 1) {
        return false;
    }
    {
        const std::lock_guard lock(mutex_);
        // The held process, not whoever has its pid now.
        if (const auto found = stopped_.find(pid); found != stopped_.end()) {
            return sendThrough(found->second, 0) || errno == EPERM;
        }
    }
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

bool SystemProcessSignals::mayBeStopped(std::int32_t pid) {
    if (pid < 1) {
        return false;
    }
    const std::string process = "/proc/" + std::to_string(pid);
    const auto status = ProcText::read(process + "/status");
    const auto shown = status ? StopState::shown(*status) : std::nullopt;
    if (!shown || *shown) {
        return true;
    }
    std::error_code error;
    std::filesystem::directory_iterator threads(process + "/task", error);
    if (error) {
        return true;
    }
    for (; threads != std::filesystem::directory_iterator(); threads.increment(error)) {
        // A thread that ended meanwhile holds nothing.
        const auto stat = ProcText::read((threads->path() / "stat").string());
        const auto holds = stat ? StopState::threadHolds(*stat) : std::nullopt;
        if (holds.value_or(false)) {
            return true;
        }
    }
    // A list cut short may have left out the thread that holds the stop.
    return static_cast<bool>(error);
}

bool SystemProcessSignals::isStopped(std::int32_t pid) const {
    if (pid < 1) {
        return false;
    }
    const std::string process = "/proc/" + std::to_string(pid);
    const auto status = ProcText::read(process + "/status");
    if (!status) {
        return false;
    }
    // Its main thread ended, a process is what its other threads are.
    if (StopState::mainThreadEnded(*status)) {
        return StopState::liveThreadsStopped(threadStats(process));
    }
    return StopState::stopped(*status).value_or(false);
}

std::optional<std::int32_t> SystemProcessSignals::launchDetached(
    const std::string& path, const std::vector<std::string>& arguments) {
    if (path.empty() || path.front() != '/') {
        return std::nullopt;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    // The script names `sleep` without a path; only the system's own directories may answer.
    char pathVariable[] = "PATH=/usr/bin:/bin";
    char* envp[] = {pathVariable, nullptr};

    rlimit limit{};
    const int descriptorLimit = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 65536
                                    ? static_cast<int>(limit.rlim_cur)
                                    : 65536;

    // One pipe reports an errno from the children (end of file: the exec succeeded), the other
    // the started program's pid.
    int errorPipe[2];
    int pidPipe[2];
    if (::pipe2(errorPipe, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    if (::pipe2(pidPipe, O_CLOEXEC) != 0) {
        ::close(errorPipe[0]);
        ::close(errorPipe[1]);
        return std::nullopt;
    }
    const pid_t intermediate = ::fork();
    if (intermediate < 0) {
        for (const int fd : {errorPipe[0], errorPipe[1], pidPipe[0], pidPipe[1]}) {
            ::close(fd);
        }
        return std::nullopt;
    }
    if (intermediate == 0) {
        ::close(errorPipe[0]);
        ::close(pidPipe[0]);
        const pid_t program = ::fork();
        if (program < 0) {
            writeErrorAndExit(errorPipe[1], 1);
        }
        if (program == 0) {
            // A session of its own: its process group holds it and what it starts, nothing else.
            if (::setsid() < 0) {
                writeErrorAndExit(errorPipe[1], 1);
            }
            execDetached(path.c_str(), argv.data(), envp, errorPipe[1], descriptorLimit);
        }
        [[maybe_unused]] const auto written = ::write(pidPipe[1], &program, sizeof program);
        // The program is orphaned here and adopted by the system, so no zombie is left with us.
        ::_exit(0);
    }
    ::close(errorPipe[1]);
    ::close(pidPipe[1]);
    int status = 0;
    while (::waitpid(intermediate, &status, 0) < 0 && errno == EINTR) {
    }
    pid_t program = 0;
    ssize_t pidCount = 0;
    do {
        pidCount = ::read(pidPipe[0], &program, sizeof program);
    } while (pidCount < 0 && errno == EINTR);
    ::close(pidPipe[0]);
    int childError = 0;
    ssize_t readCount = 0;
    do {
        readCount = ::read(errorPipe[0], &childError, sizeof childError);
    } while (readCount < 0 && errno == EINTR);
    ::close(errorPipe[0]);
    if (readCount != 0 || pidCount != static_cast<ssize_t>(sizeof program) || program < 1) {
        return std::nullopt;
    }
    // Held from here on, so that ending it later cannot reach a later holder of its pid.
    if (const int held = holdProcess(program); held >= 0) {
        const std::lock_guard lock(mutex_);
        launched_.emplace(program, held);
    }
    return static_cast<std::int32_t>(program);
}

void SystemProcessSignals::endDetached(std::int32_t pid) {
    const std::lock_guard lock(mutex_);
    const int held = takeOut(launched_, pid);
    if (held < 0) {
        return;
    }
    // While the held leader lives, its group id cannot name another group.
    if (sendThrough(held, 0)) {
        ::kill(-pid, SIGKILL);
    }
    ::close(held);
}

bool SystemProcessSignals::endEarlierDetached(std::int32_t pid,
                                              const std::function<bool()>& isSame) {
    // kill(-1) would reach every process this one may signal, and our own group ends us.
    if (pid <= 1 || pid == ownPid() || pid == ::getpgrp()) {
        return false;
    }
    const int held = holdProcess(pid);
    if (held < 0) {
        return false;
    }
    // The group is read before the held process is proved alive, so it is that process's own.
    const bool ended =
        isSame() && ::getpgid(pid) == pid && sendThrough(held, 0) && ::kill(-pid, SIGKILL) == 0;
    ::close(held);
    return ended;
}

std::int32_t SystemProcessSignals::ownPid() const {
    return static_cast<std::int32_t>(::getpid());
}

}  // namespace tollward
