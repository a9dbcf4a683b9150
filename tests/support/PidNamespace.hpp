#pragma once

#include <optional>
#include <string>

// A test that must signal real processes it did not start itself runs again as pid 1 of a pid
// namespace of its own, with its own /proc: should a guard fail, nothing outside is reached,
// and every process started in there ends with it.
//
//     if (!PidNamespace::isInside()) {
//         const auto outcome = PidNamespace::runCurrentTest();
//         ...skip or check its status...
//         return;
//     }
//     ASSERT_EQ(::getpid(), 1);
//     ...the body...
namespace tollward::testing::PidNamespace {

// Whether this process is a test run again by `runCurrentTest`.
[[nodiscard]] bool isInside();

struct Outcome {
    // Why no namespace could be made here; absent when the test ran.
    std::optional<std::string> skipped;
    // The wait status of the test run inside.
    int status = -1;
};

// Runs the current test again through `unshare --pid --fork --mount-proc` and waits for it;
// its output goes where this process's goes.
[[nodiscard]] Outcome runCurrentTest();

}  // namespace tollward::testing::PidNamespace
