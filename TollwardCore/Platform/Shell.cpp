#include "TollwardCore/Platform/Shell.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "TollwardCore/Foundation/Utf8.hpp"
#include "TollwardCore/Platform/SystemToolPaths.hpp"
#include "TollwardCore/Platform/TollwardLog.hpp"

namespace tollward {

namespace {

using SteadyClock = std::chrono::steady_clock;

// How long a killed tool gets to disappear before it is reaped in the background.
constexpr std::chrono::seconds killGrace{1};
// Longer time-outs are waited as this; it keeps the deadline arithmetic finite.
constexpr double longestTimeout = 1e9;

enum class ReadEnd { finished, timedOut, overflowed };

// Fixed-point text with `decimals` places, whatever the process locale says.
std::string fixed(double value, int decimals) {
    std::array<char, 400> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                            std::chars_format::fixed, decimals);
    if (error != std::errc()) {
        return "?";
    }
    return std::string(buffer.data(), end);
}

class Descriptor {
public:
    explicit Descriptor(int fd = -1) noexcept : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    [[nodiscard]] int get() const noexcept { return fd_; }
    void reset() noexcept {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    int fd_;
};

// Starts the tool with `output` as its standard output, the null device as its standard input
// and error, no other descriptor of ours, an empty signal mask and every signal at its default
// disposition.
std::optional<pid_t> spawn(const std::string& path, const std::vector<std::string>& arguments,
                           int output) {
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        return std::nullopt;
    }
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return std::nullopt;
    }
    sigset_t noSignals;
    sigset_t allSignals;
    sigemptyset(&noSignals);
    sigfillset(&allSignals);
    // The pipe goes in first: it may itself sit on descriptor 0 or 2.
    const bool prepared =
        posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO) == 0 &&
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0 &&
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0) == 0 &&
        // A descriptor opened without close-on-exec (by us or a library) must not reach the tool.
        posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1) == 0 &&
        posix_spawnattr_setsigmask(&attributes, &noSignals) == 0 &&
        posix_spawnattr_setsigdefault(&attributes, &allSignals) == 0 &&
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;

    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    pid_t pid = -1;
    const bool started =
        prepared &&
        posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), environ) == 0 &&
        pid > 0;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return started ? std::optional<pid_t>(pid) : std::nullopt;
}

int millisecondsUntil(SteadyClock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now());
    return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, 60'000));
}

// Reads `fd` into `output` until end of file, the deadline, or more than `Shell::outputLimit`
// bytes, whichever comes first.
ReadEnd readToEnd(int fd, SteadyClock::time_point deadline, std::string& output) {
    std::array<char, 65536> buffer{};
    for (;;) {
        if (SteadyClock::now() >= deadline) {
            return ReadEnd::timedOut;
        }
        pollfd entry{fd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, millisecondsUntil(deadline));
        if (ready < 0 && errno != EINTR) {
            return ReadEnd::timedOut;
        }
        if (ready <= 0) {
            continue;
        }
        const ssize_t count = ::read(fd, buffer.data(), buffer.size());
        if (count > 0) {
            output.append(buffer.data(), static_cast<std::size_t>(count));
            if (output.size() > Shell::outputLimit) {
                return ReadEnd::overflowed;
            }
        } else if (count == 0) {
            return ReadEnd::finished;
        } else if (errno != EINTR && errno != EAGAIN) {
            return ReadEnd::timedOut;
        }
    }
}

// Reaps the child; false when it was still running at the deadline.
bool reapBy(pid_t pid, SteadyClock::time_point deadline) {
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        const pid_t result = ::waitpid(pid, nullptr, WNOHANG);
        if (result == pid || (result < 0 && errno != EINTR)) {
            return true;  // ECHILD: someone else reaped it
        }
        const auto now = SteadyClock::now();
        if (result == 0) {
            if (now >= deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::min<SteadyClock::duration>(pause, deadline - now));
            pause = std::min(pause * 2, std::chrono::milliseconds(25));
        }
    }
}

void reapInBackground(pid_t pid) {
    const auto reap = [pid] {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    };
    try {
        std::thread(reap).detach();
    } catch (const std::system_error&) {
        reap();
    }
}

void killAndReap(pid_t pid) {
    ::kill(pid, SIGTERM);
    ::kill(pid, SIGKILL);
    if (!reapBy(pid, SteadyClock::now() + killGrace)) {
        reapInBackground(pid);
    }
}

}  // namespace

Shell::Run Shell::execute(const std::string& path, const std::vector<std::string>& arguments,
                          double timeout) {
    const auto start = SteadyClock::now();
    const double wait = std::isnan(timeout) ? 0.0 : std::clamp(timeout, 0.0, longestTimeout);
    const auto deadline = start + std::chrono::duration_cast<SteadyClock::duration>(
                                      std::chrono::duration<double>(wait));

    int ends[2] = {-1, -1};
    const bool piped = !path.empty() && path.front() == '/' && ::pipe2(ends, O_CLOEXEC) == 0;
    Descriptor reading(ends[0]);
    std::optional<pid_t> pid;
    if (piped) {
        const Descriptor writing(ends[1]);
        pid = spawn(path, arguments, writing.get());
    }
    if (!pid) {
        TollwardLog::shell.error("spawn failed: " + path);
        return {};
    }

    std::string output;
    const ReadEnd end = readToEnd(reading.get(), deadline, output);
    // The wait for the exit shares the deadline: a tool that closes its output and keeps
    // running counts as hung. Output past the limit is no tool's answer: held, it only grows.
    if (end != ReadEnd::finished || !reapBy(*pid, deadline)) {
        reading.reset();
        killAndReap(*pid);
        TollwardLog::shell.error(end == ReadEnd::overflowed
                                     ? "OVERFLOW " + path + " killed after more than " +
                                           std::to_string(Shell::outputLimit) + " bytes"
                                     : "TIMEOUT " + path + " killed after " + fixed(timeout, 6) +
                                           "s");
        return {std::nullopt, true};
    }

    const double elapsed = std::chrono::duration<double>(SteadyClock::now() - start).count();
    if (elapsed >= TollwardLog::slowCommandThreshold) {
        TollwardLog::shell.error("slow " + path + " took " + fixed(elapsed, 2) + "s of " +
                                 fixed(timeout, 0) + "s budget");
    }
    if (!Utf8::isValid(output)) {
        return {};
    }
    return {std::move(output), false};
}

std::optional<std::string> Shell::run(const std::string& path,
                                      const std::vector<std::string>& arguments, double timeout) {
    return execute(path, arguments, timeout).output;
}

std::optional<std::string> Shell::nettop() {
    return run(SystemToolPaths::current().nettop, nettopArguments, nettopTimeout);
}

}  // namespace tollward
