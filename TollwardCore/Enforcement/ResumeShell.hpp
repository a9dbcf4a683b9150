#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tollward {

// The detached shell that resumes an app's paused processes when their time is up, also when
// no run of the program is left to do it.
struct ResumeShell {
    std::int32_t pid = 0;
    // Its start time as `ps -o lstart=` gives it, so that a later run ends this shell and no
    // process that took its pid since; "" where it could not be read.
    std::string start;
    // The processes its script resumes; a shell read back from the file names none.
    std::vector<std::int32_t> pids;

    bool operator==(const ResumeShell&) const = default;
};

}  // namespace tollward
