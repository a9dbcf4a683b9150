#include "TollwardCore/Platform/SystemProcessSignals.hpp"

#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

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

}  // namespace

bool SystemProcessSignals::send(std::int32_t pid, int signo) {
    if (pid < 1) {
        return false;
    }
    return ::kill(pid, signo) == 0;
}

bool SystemProcessSignals::sendChecked(std::int32_t pid, int signo,
                                       const std::function<bool()>& isSame) {
    if (pid < 1) {
        return false;
    }
    // While the descriptor holds the process, its pid cannot pass to another one: what `isSame`
    // reads under that pid is the held process, and the signal reaches it or nothing.
    // Called directly: the C library's own wrappers are newer than some systems we run on.
    const int held = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0U));
    if (held < 0) {
        if (errno == ESRCH) {
            return false;
        }
        return isSame() && send(pid, signo);
    }
    const bool sent = isSame() && ::syscall(SYS_pidfd_send_signal, held, signo, nullptr, 0U) == 0;
    ::close(held);
    return sent;
}

bool SystemProcessSignals::isAlive(std::int32_t pid) {
    if (pid < 1) {
        return false;
    }
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

bool SystemProcessSignals::launchDetached(const std::string& path,
                                          const std::vector<std::string>& arguments) {
    if (path.empty() || path.front() != '/') {
        return false;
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

    // Reports an errno from the children; end of file means the exec succeeded.
    int errorPipe[2];
    if (::pipe2(errorPipe, O_CLOEXEC) != 0) {
        return false;
    }
    const pid_t intermediate = ::fork();
    if (intermediate < 0) {
        ::close(errorPipe[0]);
        ::close(errorPipe[1]);
        return false;
    }
    if (intermediate == 0) {
        ::close(errorPipe[0]);
        if (::setsid() < 0) {
            writeErrorAndExit(errorPipe[1], 1);
        }
        const pid_t shell = ::fork();
        if (shell < 0) {
            writeErrorAndExit(errorPipe[1], 1);
        }
        if (shell == 0) {
            execDetached(path.c_str(), argv.data(), envp, errorPipe[1], descriptorLimit);
        }
        // The shell is orphaned here and adopted by the system, so no zombie is left with us.
        ::_exit(0);
    }
    ::close(errorPipe[1]);
    int status = 0;
    while (::waitpid(intermediate, &status, 0) < 0 && errno == EINTR) {
    }
    int childError = 0;
    ssize_t readCount = 0;
    do {
        readCount = ::read(errorPipe[0], &childError, sizeof childError);
    } while (readCount < 0 && errno == EINTR);
    ::close(errorPipe[0]);
    return readCount == 0;
}

}  // namespace tollward
