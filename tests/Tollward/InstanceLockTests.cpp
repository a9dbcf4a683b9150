#include "Tollward/InstanceLock.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

    first.reset();
    EXPECT_TRUE(taken(InstanceLock::acquire(state)));
}

TEST(InstanceLockTests, AChildThatOutlivesTheHolderDoesNotKeepTheLock) {
    const TemporaryDirectory directory;
    auto lock = taken(InstanceLock::acquire(directory.path()));
    ASSERT_TRUE(lock);
    // Started as the program starts its tools and resume shells.
    char program[] = "/bin/sleep";
    char seconds[] = "120";
    char* argv[] = {program, seconds, nullptr};
    pid_t child = -1;
    ASSERT_EQ(posix_spawn(&child, program, nullptr, nullptr, argv, environ), 0);
    lock.reset();
    // The child closes its copy while it starts its program, possibly just after posix_spawn
    // returned; had it kept one, the lock would stay taken for the child's two minutes.
    EXPECT_TRUE(testing::waitFor(
        [&] { return taken(InstanceLock::acquire(directory.path())).has_value(); }));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

TEST(InstanceLockTests, AStateDirectoryThatCannotBeUsedIsAFailureWithItsReason) {
    const TemporaryDirectory directory;
    const auto file = directory.path() / "plain-file";
    std::ofstream(file) << "not a directory";
    const auto result = InstanceLock::acquire(file);
    const auto* failed = std::get_if<InstanceLock::Failed>(&result);
    ASSERT_NE(failed, nullptr);
    EXPECT_NE(failed->reason.find(file.string()), std::string::npos) << failed->reason;
}

// Whoever can write the state directory decides what the program reads, and so what it signals.
TEST(InstanceLockTests, AStateDirectoryOthersCanWriteIsRefusedUntouched) {
    const TemporaryDirectory directory;
    const struct {
        const char* name;
        mode_t mode;
        bool anotherOwner;
        const char* reason;
    } cases[] = {
        {"open to all", 0777, false, "can be written by other users"},
        {"open to the group", 0770, false, "can be written by other users"},
        {"open to others", 0703, false, "can be written by other users"},
        {"another user's", 0700, true, "belongs to another user"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.anotherOwner && geteuid() != 0) {
            continue;
        }
        const auto state = directory.path() / c.name;
        std::filesystem::create_directory(state);
        ASSERT_EQ(chmod(state.c_str(), c.mode), 0);
        if (c.anotherOwner) {
            ASSERT_EQ(chown(state.c_str(), 65534, 65534), 0);
        }
        const auto result = InstanceLock::acquire(state);
        const auto* failed = std::get_if<InstanceLock::Failed>(&result);
        ASSERT_NE(failed, nullptr);
        EXPECT_NE(failed->reason.find(state.string()), std::string::npos) << failed->reason;
        EXPECT_NE(failed->reason.find(c.reason), std::string::npos) << failed->reason;
        EXPECT_EQ(failed->reason.find('\n'), std::string::npos);
        EXPECT_TRUE(std::filesystem::is_empty(state));
    }
    // Readable by others is fine.
    const auto readable = directory.path() / "readable";
    std::filesystem::create_directory(readable);
    ASSERT_EQ(chmod(readable.c_str(), 0755), 0);
    EXPECT_TRUE(taken(InstanceLock::acquire(readable)));
}

}  // namespace
}  // namespace tollward
