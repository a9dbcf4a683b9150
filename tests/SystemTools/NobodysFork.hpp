#pragma once

#include <sys/types.h>

namespace tollward::testing {

// The user id of `nobody`.
inline constexpr uid_t nobody = 65534;

// A fork of this test that closes `dropped` (unless negative), becomes user `nobody` without
// running another program (so the kernel forbids inspecting it) and waits, holding every other
// descriptor it inherited, until it is killed and reaped with the test. Takes root.
class NobodysFork {
public:
    explicit NobodysFork(int dropped = -1);
    ~NobodysFork();
    NobodysFork(const NobodysFork&) = delete;
    NobodysFork& operator=(const NobodysFork&) = delete;

    // False when the fork or the change of user failed.
    [[nodiscard]] bool ready() const noexcept { return ready_; }
    [[nodiscard]] pid_t pid() const noexcept { return pid_; }

private:
    pid_t pid_ = -1;
    bool ready_ = false;
};

}  // namespace tollward::testing
