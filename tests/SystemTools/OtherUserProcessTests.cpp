// `ps` as an unprivileged user sees it: another user's processes, whose executables it may not
// read, and whose command lines and short names their owner chose.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TollwardCore/Enforcement/ProtectionPolicy.hpp"
#include "TollwardCore/Platform/SystemToolPaths.hpp"
#include "TollwardCore/Sampling/ProcessTable.hpp"
#include "tests/SystemTools/NobodysFork.hpp"
#include "tests/support/WaitFor.hpp"

namespace tollward::testing {
namespace {

std::string shortNameOf(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/comm");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A program run as user `nobody` with the given argument vector (argv[0] included) and
// `input` as its standard input; killed and reaped with the test.
class NobodysProcess {
public:
    NobodysProcess(const char* path, const std::vector<std::string>& arguments, int input) {
        // Prepared before the fork: the child of a threaded test may not allocate.
        std::vector<char*> argv;
        for (const auto& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            if (::dup2(input, STDIN_FILENO) < 0 || ::setgroups(0, nullptr) != 0 ||
                ::setgid(nobody) != 0 || ::setuid(nobody) != 0) {
                ::_exit(126);
            }
            ::execv(path, argv.data());
            ::_exit(127);
        }
    }
    ~NobodysProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    NobodysProcess(const NobodysProcess&) = delete;
    NobodysProcess& operator=(const NobodysProcess&) = delete;

    [[nodiscard]] pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

// The process table as a user who may not look inside other users' processes reads it: root
// without CAP_SYS_PTRACE, which is what lets root read any process's executable.
std::string processTableWithoutInspection() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return {};
    }
    const std::string& ps = SystemToolPaths::current().ps;
    char* argv[] = {const_cast<char*>(ps.c_str()), const_cast<char*>("-axo"),
                    const_cast<char*>("pid=,uid=,pgid=,comm="), nullptr};
    const pid_t reader = ::fork();
    if (reader == 0) {
        if (::prctl(PR_CAPBSET_DROP, CAP_SYS_PTRACE, 0, 0, 0) != 0 ||
            ::dup2(ends[1], STDOUT_FILENO) < 0) {
            ::_exit(126);
        }
        ::execv(argv[0], argv);
        ::_exit(127);
    }
    ::close(ends[1]);
    std::string output;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(ends[0], buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        output.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(ends[0]);
    int status = 0;
    ::waitpid(reader, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? output : std::string();
}

TEST(OtherUserProcessTests, ProcessTableShowsNoPathAnotherUserChose) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "starting a process as another user takes root";
    }
    int hold[2];
    ASSERT_EQ(::pipe2(hold, O_CLOEXEC), 0);
    const std::string longPath = "/usr/bin/" + std::string(100000, 'a') + "/sleep";
    // A command line naming a long path in a system directory, ending in the program's name.
    const NobodysProcess relabelled("/bin/sleep", {longPath, "120"}, hold[0]);
    // A short name of its own that reads as a system path; it waits on the pipe meanwhile.
    const NobodysProcess renamed(
        "/bin/sh", {"/usr/bin/evil-shell", "-c", "printf /usr/bin/evil > /proc/self/comm; read x"},
        hold[0]);
    ASSERT_TRUE(waitFor([&] {
        return shortNameOf(relabelled.pid()) == "sleep\n" &&
               shortNameOf(renamed.pid()) == "/usr/bin/evil\n";
    }));

    const std::string output = processTableWithoutInspection();
    ::close(hold[0]);
    ::close(hold[1]);
    ASSERT_FALSE(output.empty());
    EXPECT_EQ(output.find("aaaaaaaaaa"), std::string::npos);
    EXPECT_EQ(output.find("evil-shell"), std::string::npos);

    const auto table = ProcessTable::parse(output);
    const struct {
        pid_t pid;
        const char* command;
        const char* label;
    } cases[] = {
        {relabelled.pid(), "[sleep]", "sleep"},
        {renamed.pid(), "[/usr/bin/evil]", "evil"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const auto entry = table.find(c.pid);
        ASSERT_NE(entry, table.end());
        EXPECT_EQ(entry->second.uid, nobody);
        EXPECT_EQ(entry->second.command, c.command);
        EXPECT_EQ(ProcessTable::appLabel(entry->second.command), c.label);
        // Not a system component: the process could be touched like any app of its owner.
        const auto decision = ProtectionPolicy::standard().decide(entry->second, {}, {});
        EXPECT_FALSE(decision.isProtected()) << decision.reason();
    }
}

}  // namespace
}  // namespace tollward::testing
