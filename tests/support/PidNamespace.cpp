/*
 * Reruns the current GoogleTest test inside a fresh pid namespace through the unshare tool. `run`
 * spawns a program with an explicit environment and waits for its raw wait status.
 * `runCurrentTest` first checks that unshare works by running /bin/true through it. It then reruns
 * this test binary, filtered to the current test and given a marker variable that `isInside`
 * checks.
 */
#include "tests/support/PidNamespace.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace tollward::testing::PidNamespace {

namespace {

constexpr const char* variable = "TOLLWARD_TEST_IN_PID_NAMESPACE";
constexpr const char* unshare = "/usr/bin/unshare";

// The wait status of the program, or -1 when it could not be started.
int run(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
        bool quiet) {
    // The pointers refer into the caller's strings, which must live until the spawn returns. Both
    // arrays end with a null pointer, as posix_spawn requires.
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : environment) {
        envp.push_back(const_cast<char*>(entry.c_str()));
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = 0;
    // The first argument is used as the path with no PATH search, so it must be absolute, as the
    // unshare path and the /proc/self/exe target are.
    const int spawned =
        posix_spawn(&pid, argv.front(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    // waitpid is retried whenever a signal interrupts it.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

}  // namespace

bool isInside() {
    // Only the variable's presence counts, not its value.
    return std::getenv(variable) != nullptr;
}

void runCurrentTest() {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        environment.emplace_back(*entry);
    }
    const std::vector<std::string> namespaced = {unshare, "--pid", "--fork", "--mount-proc",
                                                 "--kill-child"};
    auto probe = namespaced;
    probe.emplace_back("/bin/true");
    // Any result other than 0 (a normal exit with code 0) means no namespace can be made, so the
    // test is skipped; this includes -1 from a failed spawn.
    if (run(probe, environment, true) != 0) {
        GTEST_SKIP() << "unshare cannot make a pid namespace here (it takes root or CAP_SYS_ADMIN)";
    }
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    auto arguments = namespaced;
    arguments.push_back(std::filesystem::read_symlink("/proc/self/exe").string());
    // The filter takes the form SuiteName.TestName, so the rerun executes only this test.
    arguments.push_back(std::string("--gtest_filter=") + test->test_suite_name() + "." +
                        test->name());
    // Added after the probe, so only the rerun carries the marker.
    environment.push_back(std::string(variable) + "=1");
    const int status = run(arguments, environment, false);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "wait status " << status << " of the run in the pid namespace";
}

}  // namespace tollward::testing::PidNamespace
