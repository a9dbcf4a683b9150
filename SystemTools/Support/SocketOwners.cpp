#include "SystemTools/Support/SocketOwners.hpp"

#include "SystemTools/Support/ProcessInfo.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace tollward::tools::SocketOwners {

namespace {

using Owners = std::unordered_map<std::uint64_t, std::int32_t>;
using Inodes = std::unordered_set<std::uint64_t>;

std::optional<std::uint64_t> socketInode(std::string_view link) {
    constexpr std::string_view prefix = "socket:[";
    if (!link.starts_with(prefix) || !link.ends_with(']')) {
        return std::nullopt;
    }
    std::uint64_t inode = 0;
    const char* first = link.data() + prefix.size();
    const char* last = link.data() + link.size() - 1;
    const auto [end, error] = std::from_chars(first, last, inode);
    if (error != std::errc() || end != last) {
        return std::nullopt;
    }
    return inode;
}

// Moves the sockets among the process's descriptors from `missing` to `owners`, reading no
// further descriptor once nothing is missing. `proc` is an open /proc.
void addSocketsOf(int proc, std::int32_t pid, Inodes& missing, Owners& owners) {
    const std::string path = std::to_string(pid) + "/fd";
    const int directory = openat(proc, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) {
        return;
    }
    alignas(dirent64) char entries[32 * 1024];
    char target[64];
    ssize_t count = 0;
    while (!missing.empty() && (count = getdents64(directory, entries, sizeof entries)) > 0) {
        for (ssize_t at = 0; at < count && !missing.empty();) {
            const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
            at += entry->d_reclen;
            if (entry->d_name[0] == '.') {
                continue;
            }
            const ssize_t length = readlinkat(directory, entry->d_name, target, sizeof target);
            if (length < 0 && errno == EACCES) {
                // The kernel lets this user list the descriptors but read none of them.
                close(directory);
                return;
            }
            if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) {
                continue;
            }
            const auto inode = socketInode({target, static_cast<std::size_t>(length)});
            if (inode && missing.erase(*inode) != 0) {
                owners.emplace(*inode, pid);
            }
        }
    }
    close(directory);
}

}  // namespace

Owners byInode(const std::vector<TcpSocket>& sockets) {
    Owners owners;
    Inodes missing;
    std::vector<std::uint32_t> users;
    for (const auto& socket : sockets) {
        missing.insert(socket.inode);
        if (std::find(users.begin(), users.end(), socket.uid) == users.end()) {
            users.push_back(socket.uid);
        }
    }
    if (missing.empty()) {
        return owners;
    }
    const int proc = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (proc < 0) {
        return owners;
    }
    std::vector<std::int32_t> others;
    for (const std::int32_t pid : ProcessInfo::allPids()) {
        if (missing.empty()) {
            break;
        }
        // The directory's owner is the process's effective user.
        struct stat process {};
        if (fstatat(proc, std::to_string(pid).c_str(), &process, 0) != 0) {
            continue;  // ended meanwhile
        }
        if (std::find(users.begin(), users.end(), process.st_uid) != users.end()) {
            addSocketsOf(proc, pid, missing, owners);
        } else {
            others.push_back(pid);
        }
    }
    for (const std::int32_t pid : others) {
        if (missing.empty()) {
            break;
        }
        addSocketsOf(proc, pid, missing, owners);
    }
    close(proc);
    return owners;
}

}  // namespace tollward::tools::SocketOwners
