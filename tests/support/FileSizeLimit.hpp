#pragma once

#include <sys/resource.h>

#include <csignal>
#include <cstddef>

namespace tollward::testing {

// A disk with little room left, as this process sees it: for the length of a test no write takes
// a file past `bytes` (it fails with EFBIG, as a full disk fails with ENOSPC); shorter files are
// written as ever. Works for root too, whom no permission stops.
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::size_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // The write fails instead of the process being ended.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        lowered.rlim_cur = static_cast<rlim_t>(bytes);
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() { lift(); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // Room again, before the end of the test.
    void lift() {
        if (lifted_) {
            return;
        }
        lifted_ = true;
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
    bool lifted_ = false;
};

}  // namespace tollward::testing
