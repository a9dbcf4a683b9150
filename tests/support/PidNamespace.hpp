#pragma once

// A test that must signal real processes it did not start itself runs again as pid 1 of a pid
// namespace of its own, with its own /proc: should a guard fail, nothing outside is reached,
// and every process started in there ends with it.
//
//     if (!PidNamespace::isInside()) {
//         PidNamespace::runCurrentTest();
//         return;
//     }
//     ASSERT_EQ(::getpid(), 1);
//     ...the body...
namespace tollward::testing::PidNamespace {

// Whether this process is a test run again by `runCurrentTest`.
[[nodiscard]] bool isInside();

// Runs the current test again through `unshare --pid --fork --mount-proc` and waits for it;
// its output goes where this process's goes. The current test fails when that run fails, and
// is skipped where no namespace can be made.
void runCurrentTest();

}  // namespace tollward::testing::PidNamespace
