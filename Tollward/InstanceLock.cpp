/*
 * Takes the one-per-user lock. acquire prepares and checks the state directory, opens the lock
 * file and tries an exclusive flock without waiting. It returns the lock, Held when another
 * process has it, or Failed with a reason. Each InstanceLock owns its descriptor, and closing it
 * releases the lock, so a move leaves -1 behind and only one object closes it.
 */
#include "Tollward/InstanceLock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "TollwardCore/Storage/Persistence.hpp"

namespace tollward {

InstanceLock::Result InstanceLock::acquire(const std::filesystem::path& directory) {
    if (!Persistence::prepareDirectory(directory)) {
        return Failed{"cannot use the state directory " + directory.string()};
    }
    // Another user who can write here could plant the files that decide what we signal.
    if (auto reason = Persistence::unsafeDirectoryReason(directory)) {
        return Failed{std::move(*reason)};
    }
    std::filesystem::path path = directory / Persistence::lockFile;
    // Mode 0600 applies only when the file is created here.
    const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        return Failed{"cannot open " + path.string() + ": " + std::strerror(errno)};
    }
    int locked = -1;
    // A signal that interrupts flock makes it try again; any other failure ends the loop.
    do {
        locked = ::flock(descriptor, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        // errno is saved first, since close may change it.
        const int error = errno;
        ::close(descriptor);
        // With LOCK_NB, EWOULDBLOCK means another process holds the lock, which is not an error.
        if (error == EWOULDBLOCK) {
            return Held{};
        }
        return Failed{"cannot lock " + path.string() + ": " + std::strerror(error)};
    }
    return InstanceLock(descriptor, std::move(path));
}

InstanceLock::InstanceLock(int descriptor, std::filesystem::path path) noexcept
    : descriptor_(descriptor), path_(std::move(path)) {}

InstanceLock::~InstanceLock() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), path_(std::move(other.path_)) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
    if (this != &other) {
        // The lock this object holds is released before it takes over the other's descriptor.
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
        descriptor_ = std::exchange(other.descriptor_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

}  // namespace tollward
