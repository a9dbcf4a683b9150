/*
 * Drives a helper program, TerminationProbe, through posix_spawn to check how TerminationTollward
 * handles signals sent from outside, and also exercises one instance in-process. statusAfterSignal
 * is the shared path: it spawns the probe with stdout on a pipe and an empty signal mask, waits
 * for "ready", sends one signal, then reaps the probe and returns the raw wait status. The tests
 * then read files the probe leaves in a fresh TemporaryDirectory. The in-process test raises
 * SIGHUP at its own thread, polls descriptor() and calls handleReadable() itself.
 */
#include "TollwardCore/Platform/TerminationTollward.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/TemporaryDirectory.hpp"
#include "tests/support/WaitFor.hpp"

namespace tollward {
namespace {

using testing::TemporaryDirectory;
using testing::waitFor;

// Starts the probe, waits until it is ready, sends it one signal and returns its wait status.
int statusAfterSignal(const std::filesystem::path& directory, int signal,
                      const char* mode = nullptr) {
    int output[2];
    // O_CLOEXEC keeps the read end out of the probe; the write end reaches it only as the dup2
    // copy on stdout, which exec does not close.
    if (pipe2(output, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe";
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // SETSIGMASK with an empty set makes the probe start with nothing blocked, whatever mask the
    // calling test thread holds.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);

    const std::string program = std::string(TOLLWARD_TEST_HELPERS) + "/TerminationProbe";
    std::string argument = directory.string();
    // With no mode, argv[2] is null, so the probe receives only the directory.
    char* argv[] = {const_cast<char*>(program.c_str()), argument.data(), const_cast<char*>(mode),
                    nullptr};
    pid_t child = -1;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent drops its write end at once, on both the success and the failure path.
    close(output[1]);
    if (spawned != 0) {
        close(output[0]);
        ADD_FAILURE() << "spawn " << program;
        return -1;
    }

    std::string received;
    // Each check polls with a zero timeout and reads at most 64 bytes, so the marker can arrive
    // over several calls; the text accumulates so a split "ready\n" still matches.
    const bool ready = waitFor([&] {
        pollfd watched{output[0], POLLIN, 0};
        if (poll(&watched, 1, 0) > 0) {
            char buffer[64];
            const ssize_t count = read(output[0], buffer, sizeof buffer);
            if (count > 0) {
                received.append(buffer, static_cast<std::size_t>(count));
            }
        }
        return received.find("ready\n") != std::string::npos;
    });
    close(output[0]);
    EXPECT_TRUE(ready) << "probe never got ready: " << received;
    // A probe that never got ready is killed outright rather than sent the signal under test, so
    // its status fails the caller's assertions.
    kill(child, ready ? signal : SIGKILL);

    int status = 0;
    // WNOHANG keeps each check from blocking; waitpid returns the child's pid only once it has
    // ended.
    const bool ended = waitFor([&] { return waitpid(child, &status, WNOHANG) == child; });
    if (!ended) {
        // On timeout the probe is killed and reaped with a blocking wait, so no zombie outlives
        // the test.
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        ADD_FAILURE() << "probe did not end after signal " << signal;
    }
    // -1 comes back only when setup failed; otherwise this is the status for WIFEXITED and
    // WIFSIGNALED.
    return status;
}

std::string fileText(const std::filesystem::path& path) {
    std::ifstream stream(path);
    std::ostringstream text;
    text << stream.rdbuf();
    // A file that does not exist gives an empty string rather than an error, which the retry at
    // the end of the last test relies on.
    return text.str();
}

TEST(TerminationTollwardTests, TerminateInterruptAndHangupRunTheCleanupOnTheMainThreadAndExitZero) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        // A new directory per signal keeps a cleanup.txt from an earlier pass from satisfying this
        // one.
        const TemporaryDirectory directory;
        const int status = statusAfterSignal(directory.path(), signal);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(fileText(directory.path() / "cleanup.txt"), "main");
    }
}

TEST(TerminationTollwardTests, OtherSignalsKeepTheirDefaultEffect) {
    const TemporaryDirectory directory;
    const int status = statusAfterSignal(directory.path(), SIGUSR1);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGUSR1);
    // SIGUSR1 kills the probe by its default action, so no cleanup ran and no file was written.
    EXPECT_FALSE(std::filesystem::exists(directory.path() / "cleanup.txt"));
}

TEST(TerminationTollwardTests, AnEndingTakesThePlaceOfTheExitAfterTheCleanup) {
    std::string order;
    // The second callback stands in for the exit; appending to one string proves the cleanup runs
    // first.
    TerminationTollward termination([&] { order += "cleanup "; }, [&] { order += "ending"; });
    ASSERT_TRUE(termination.install());
    // Directed at this thread, where the signal is blocked, so only the descriptor sees it.
    ASSERT_EQ(pthread_kill(pthread_self(), SIGHUP), 0);
    pollfd watched{termination.descriptor(), POLLIN, 0};
    // Waits up to ten seconds for the signal to become readable on the descriptor.
    ASSERT_EQ(poll(&watched, 1, 10000), 1);
    termination.handleReadable();
    EXPECT_EQ(order, "cleanup ending");
}

TEST(TerminationTollwardTests, ReleasedHandlingLetsTheSignalEndTheProgram) {
    const TemporaryDirectory directory;
    // In the released mode the probe hands the signal back, so SIGTERM terminates it instead of
    // leading to exit status 0.
    const int status = statusAfterSignal(directory.path(), SIGTERM, "released");
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

TEST(TerminationTollwardTests, ChildrenStartWithNoSignalBlocked) {
    const TemporaryDirectory directory;
    const int status = statusAfterSignal(directory.path(), SIGTERM, "children");
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // A SigBlk line of sixteen zero hex digits, in the /proc status format, means an empty blocked
    // mask.
    const std::string none = "SigBlk:\t0000000000000000\n";
    EXPECT_EQ(fileText(directory.path() / "tool.txt"), none);
    const auto detached = directory.path() / "detached.txt";
    // The detached child may write its file after the probe has exited, so this check is retried
    // until it matches.
    EXPECT_TRUE(waitFor([&] { return fileText(detached) == none; })) << fileText(detached);
}

}  // namespace
}  // namespace tollward
