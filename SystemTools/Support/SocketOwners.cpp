#include "SystemTools/Support/SocketOwners.hpp"

#include "SystemTools/Support/ProcessInfo.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <string>
#include <string_view>

namespace tollward::tools::SocketOwners {

namespace {

void addSocketsOf(std::int32_t pid, std::unordered_map<std::uint64_t, std::int32_t>& owners) {
    const std::string path = "/proc/" + std::to_string(pid) + "/fd";
    const int directoryFd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directoryFd < 0) {
        return;
    }
    DIR* directory = fdopendir(directoryFd);
    if (directory == nullptr) {
        close(directoryFd);
        return;
    }
    constexpr std::string_view prefix = "socket:[";
    char target[64];
    while (const dirent* entry = readdir(directory)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        const ssize_t length = readlinkat(directoryFd, entry->d_name, target, sizeof target);
        if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) {
            continue;
        }
        const std::string_view link(target, static_cast<std::size_t>(length));
        if (!link.starts_with(prefix) || !link.ends_with(']')) {
            continue;
        }
        std::uint64_t inode = 0;
        const char* first = link.data() + prefix.size();
        const char* last = link.data() + link.size() - 1;
        const auto [end, error] = std::from_chars(first, last, inode);
        if (error == std::errc() && end == last) {
            owners.try_emplace(inode, pid);
        }
    }
    closedir(directory);
}

}  // namespace

std::unordered_map<std::uint64_t, std::int32_t> byInode() {
    std::unordered_map<std::uint64_t, std::int32_t> owners;
    for (const std::int32_t pid : ProcessInfo::allPids()) {
        addSocketsOf(pid, owners);
    }
    return owners;
}

}  // namespace tollward::tools::SocketOwners
