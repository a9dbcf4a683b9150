// Preloaded into the program by the tests that kill it in the middle of a pause. It counts, in
// the program's own process, the steps a pause is made of, writes each to a log, and ends the
// program with SIGKILL at the step a file names:
//   stop    a SIGSTOP sent
//   launch  a resume shell started (a fork; "after" is once the shell runs and is held)
//   write   a save of suspended.json begun (its temporary file made)
//   save    a save of suspended.json landed (its temporary file renamed over it)
//   sample  a run of nettop started: one a sampling pass, begun once the pass before it ended
// TOLLWARD_KILL_EVENTS names the log, which gets "<step> <n>" as each step is about to happen
// and "<step> <n> done" once it has. TOLLWARD_KILL_AT names a file that the test may write at any
// time: "<step> <n> <before|after>" kills the program just before or just after the n-th such
// step, counted from the program's start, with "kill <step> <n> <before|after>" logged first.
// TOLLWARD_HOLD_AT names a file that may name a point the same way: the thread that reaches it
// logs "hold <step> <n> <before|after>" and waits there for as long as the file names it.

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdarg.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

namespace {

enum class Step { stop, launch, write, save, sample };
constexpr const char* stepNames[] = {"stop", "launch", "write", "save", "sample"};

// The process the program was started as; its forked children count nothing.
pid_t programPid = 0;
std::atomic<int> counts[std::size(stepNames)];
// A fork happened whose shell is not held yet.
std::atomic<bool> launchPending{false};

template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

bool inProgram() {
    return programPid != 0 && ::getpid() == programPid;
}

void appendLine(const std::string& line) {
    const char* path = std::getenv("TOLLWARD_KILL_EVENTS");
    if (path == nullptr) {
        return;
    }
    const int log = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (log < 0) {
        return;
    }
    const std::string text = line + "\n";
    [[maybe_unused]] const auto written = ::write(log, text.data(), text.size());
    ::close(log);
}

// The point the file that the environment key names sets, as its three words; empty when none.
std::string pointIn(const char* key) {
    const char* path = std::getenv(key);
    FILE* file = path != nullptr ? std::fopen(path, "re") : nullptr;
    if (file == nullptr) {
        return "";
    }
    char text[64] = {};
    const bool read = std::fgets(text, sizeof text, file) != nullptr;
    std::fclose(file);
    std::string point = read ? text : "";
    while (!point.empty() && (point.back() == '\n' || point.back() == ' ')) {
        point.pop_back();
    }
    return point;
}

// Holds the thread, then kills the program, where the files name this point.
void atPoint(Step step, int number, const char* when) {
    const std::string here =
        std::string(stepNames[static_cast<int>(step)]) + " " + std::to_string(number) + " " + when;
    if (pointIn("TOLLWARD_HOLD_AT") == here) {
        appendLine("hold " + here);
        const timespec pause{0, 50'000'000};
        while (pointIn("TOLLWARD_HOLD_AT") == here) {
            ::nanosleep(&pause, nullptr);
        }
    }
    if (pointIn("TOLLWARD_KILL_AT") == here) {
        appendLine("kill " + here);
        next<int (*)(pid_t, int)>("kill")(programPid, SIGKILL);
    }
}

// Counts the step and logs it; holds or kills first when that is the point set.
int before(Step step) {
    const int number = ++counts[static_cast<int>(step)];
    appendLine(std::string(stepNames[static_cast<int>(step)]) + " " + std::to_string(number));
    atPoint(step, number, "before");
    return number;
}

void after(Step step, int number) {
    appendLine(std::string(stepNames[static_cast<int>(step)]) + " " + std::to_string(number) +
               " done");
    atPoint(step, number, "after");
}

// The step done by `call`, counted and logged, with the kill points around it.
template <typename Call>
auto counted(Step step, Call call) {
    const int number = before(step);
    const auto result = call();
    const int error = errno;
    after(step, number);
    errno = error;
    return result;
}

bool endsWith(const char* text, const char* suffix) {
    const std::size_t length = std::strlen(text);
    const std::size_t suffixLength = std::strlen(suffix);
    return length >= suffixLength && std::strcmp(text + length - suffixLength, suffix) == 0;
}

const char* baseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

bool isSuspendedTemporary(const char* path) {
    const char* name = baseName(path);
    return std::strncmp(name, "suspended.json.", 15) == 0 && endsWith(name, ".tmp");
}

__attribute__((constructor)) void start() {
    if (std::strcmp(program_invocation_short_name, "Tollward") == 0) {
        programPid = ::getpid();
    }
}

}  // namespace

extern "C" {

int kill(pid_t pid, int signo) {
    static const auto real = next<int (*)(pid_t, int)>("kill");
    if (!inProgram() || signo != SIGSTOP) {
        return real(pid, signo);
    }
    return counted(Step::stop, [&] { return real(pid, signo); });
}

long syscall(long call, ...) {
    static const auto real = next<long (*)(long, ...)>("syscall");
    va_list list;
    va_start(list, call);
    long arguments[6];
    for (long& argument : arguments) {
        argument = va_arg(list, long);
    }
    va_end(list);
    const auto forward = [&] {
        return real(call, arguments[0], arguments[1], arguments[2], arguments[3], arguments[4],
                    arguments[5]);
    };
    if (!inProgram()) {
        return forward();
    }
    if (call == SYS_pidfd_open && launchPending.exchange(false)) {
        after(Step::launch, counts[static_cast<int>(Step::launch)]);
    }
    if (call != SYS_pidfd_send_signal || arguments[1] != SIGSTOP) {
        return forward();
    }
    return counted(Step::stop, forward);
}

pid_t fork() {
    static const auto real = next<pid_t (*)()>("fork");
    if (!inProgram()) {
        return real();
    }
    before(Step::launch);
    const pid_t child = real();
    if (child > 0) {
        launchPending = true;
    }
    return child;
}

int rename(const char* from, const char* to) {
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    if (!inProgram() || std::strcmp(baseName(to), "suspended.json") != 0) {
        return real(from, to);
    }
    return counted(Step::save, [&] { return real(from, to); });
}

int posix_spawn(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions,
                const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]) {
    static const auto real =
        next<int (*)(pid_t*, const char*, const posix_spawn_file_actions_t*,
                     const posix_spawnattr_t*, char* const[], char* const[])>("posix_spawn");
    const auto forward = [&] { return real(pid, path, actions, attributes, argv, envp); };
    if (!inProgram() || std::strcmp(baseName(path), "nettop") != 0) {
        return forward();
    }
    return counted(Step::sample, forward);
}

static int openCounted(const char* name, const char* path, int flags, mode_t mode) {
    const auto real = next<int (*)(const char*, int, ...)>(name);
    if (inProgram() && (flags & O_CREAT) != 0 && isSuspendedTemporary(path)) {
        return counted(Step::write, [&] { return real(path, flags, mode); });
    }
    return real(path, flags, mode);
}

int open(const char* path, int flags, ...) {
    va_list list;
    va_start(list, flags);
    const auto mode = static_cast<mode_t>((flags & O_CREAT) != 0 ? va_arg(list, int) : 0);
    va_end(list);
    return openCounted("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list list;
    va_start(list, flags);
    const auto mode = static_cast<mode_t>((flags & O_CREAT) != 0 ? va_arg(list, int) : 0);
    va_end(list);
    return openCounted("open64", path, flags, mode);
}

}  // extern "C"
