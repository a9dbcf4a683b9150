/*
 * Checks InstanceLock::acquire on a state directory. The first call creates the nested directory
 * and a regular lock file and returns the lock. A second call while that lock lives gives Held,
 * and another directory locks on its own. Releasing the lock frees it, even while a child spawned
 * during the lock lives on. A path that is a plain file gives Failed, with a reason that names the
 * path.
 */
#include "Tollward/InstanceLock.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <optional>
#include <variant>

#include "TollwardCore/Storage/Persistence.hpp"
#include "tests/support/TemporaryDirectory.hpp"
#include "tests/support/WaitFor.hpp"

namespace tollward {
namespace {

using testing::TemporaryDirectory;

std::optional<InstanceLock> taken(InstanceLock::Result result) {
    // Moves the lock out of the result; Held and Failed both become nullopt.
    if (auto* lock = std::get_if<InstanceLock>(&result)) {
        return std::move(*lock);
    }
    return std::nullopt;
}

TEST(InstanceLockTests, ASecondLockOnTheDirectoryIsRefusedUntilTheFirstIsGone) {
    const TemporaryDirectory directory;
    const auto state = directory.path() / "nested" / "Tollward";
    auto first = taken(InstanceLock::acquire(state));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->path(), state / Persistence::lockFile);
    EXPECT_TRUE(std::filesystem::is_regular_file(first->path()));

    EXPECT_TRUE(std::holds_alternative<InstanceLock::Held>(InstanceLock::acquire(state)));
    // A lock of another directory is another program's.
    EXPECT_TRUE(taken(InstanceLock::acquire(directory.path() / "other")));

    // Destroying the lock releases it, so the next acquire succeeds.
    first.reset();
    EXPECT_TRUE(taken(InstanceLock::acquire(state)));
}

TEST(InstanceLockTests, AChildThatOutlivesTheHolderDoesNotKeepTheLock) {
    const TemporaryDirectory directory;
    auto lock = taken(InstanceLock::acquire(directory.path()));
    ASSERT_TRUE(lock);
    // Started as the program starts its tools and resume shells. The kernel closes the child's
    // close-on-exec descriptors a moment after posix_spawn returns, so the lock frees then.
    char program[] = "/bin/sleep";
    char seconds[] = "120";
    char* argv[] = {program, seconds, nullptr};
    pid_t child = -1;
    ASSERT_EQ(posix_spawn(&child, program, nullptr, nullptr, argv, environ), 0);
    lock.reset();
    std::optional<InstanceLock> again;
    // Succeeds only after the child's copy of the descriptor has gone at its exec; the child is
    // then killed and reaped.
    EXPECT_TRUE(testing::waitFor([&] {
        again = taken(InstanceLock::acquire(directory.path()));
        return again.has_value();
    }));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

TEST(InstanceLockTests, AStateDirectoryThatCannotBeUsedIsAFailureWithItsReason) {
    const TemporaryDirectory directory;
    const auto file = directory.path() / "plain-file";
    // A plain file stands where the state directory should be, which makes acquire fail.
    std::ofstream(file) << "not a directory";
    const auto result = InstanceLock::acquire(file);
    const auto* failed = std::get_if<InstanceLock::Failed>(&result);
    ASSERT_NE(failed, nullptr);
    EXPECT_NE(failed->reason.find(file.string()), std::string::npos) << failed->reason;
}

}  // namespace
}  // namespace tollward
