#pragma once

#include <filesystem>
#include <string>
#include <variant>

namespace tollward {

// One program per user: an exclusive lock on the lock file in the state directory, held until
// the program ends (or the object goes). Two engines on one directory would overwrite each
// other's files and resume each other's paused apps. The descriptor is closed in every child,
// so a resume shell that outlives the program does not keep the lock.
class InstanceLock {
public:
    // Another process holds the lock.
    struct Held {};
    // The lock file could not be opened or locked; what went wrong, for the user.
    struct Failed {
        std::string reason;
    };
    using Result = std::variant<InstanceLock, Held, Failed>;

    // Creates the state directory when it is missing and takes the lock without waiting; fails
    // without touching a directory of another user or one that others may write.
    [[nodiscard]] static Result acquire(const std::filesystem::path& directory);

    ~InstanceLock();
    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const noexcept { return path_; }

private:
    InstanceLock(int descriptor, std::filesystem::path path) noexcept;

    int descriptor_;
    std::filesystem::path path_;
};

}  // namespace tollward
