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

namespace tollward::tools::SocketOwners {

namespace {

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

// The sockets still to find, kept flat and sorted: with thousands of sockets, the memory a
// hash table would touch costs more than its lookups save.
class Search {
public:
    explicit Search(const std::vector<TcpSocket>& sockets)
        : sockets_(sockets), owners_(sockets.size(), 0), missing_(sockets.size()) {
        wanted_.reserve(sockets.size());
        for (std::size_t i = 0; i < sockets.size(); ++i) {
            wanted_.push_back({sockets[i].inode, i});
            const auto user = userOf(sockets[i].uid);
            if (user == users_.end()) {
                users_.push_back({sockets[i].uid, 1});
            } else {
                ++user->missing;
            }
        }
        std::sort(wanted_.begin(), wanted_.end());
    }

    [[nodiscard]] bool done() const { return missing_ == 0; }

    // Whether a socket the user opened is still to find.
    [[nodiscard]] bool missesSocketsOf(std::uint32_t uid) const {
        return std::any_of(users_.begin(), users_.end(),
                           [&](const User& user) { return user.uid == uid && user.missing > 0; });
    }

    // Gives the socket (every entry of it) to `pid` unless it has an owner already.
    void found(std::uint64_t inode, std::int32_t pid) {
        auto entry = std::lower_bound(wanted_.begin(), wanted_.end(), Wanted{inode, 0});
        for (; entry != wanted_.end() && entry->inode == inode; ++entry) {
            if (owners_[entry->index] == 0) {
                owners_[entry->index] = pid;
                --missing_;
                --userOf(sockets_[entry->index].uid)->missing;
            }
        }
    }

    [[nodiscard]] std::vector<std::int32_t> owners() && { return std::move(owners_); }

private:
    struct Wanted {
        std::uint64_t inode;
        std::size_t index;
        auto operator<=>(const Wanted&) const = default;
    };
    struct User {
        std::uint32_t uid;
        std::size_t missing;
    };

    std::vector<User>::iterator userOf(std::uint32_t uid) {
        return std::find_if(users_.begin(), users_.end(),
                            [&](const User& user) { return user.uid == uid; });
    }

    const std::vector<TcpSocket>& sockets_;
    std::vector<Wanted> wanted_;
    std::vector<User> users_;  // a handful
    std::vector<std::int32_t> owners_;
    std::size_t missing_;
};

// What reading a directory of descriptors came to.
enum class Listing { read, empty, denied, gone };

// Reads the descriptors listed in `path` (relative to `proc`, an open /proc) into the search as
// those of `pid`, until nothing is missing.
Listing readDescriptors(int proc, const std::string& path, std::int32_t pid, Search& search) {
    const int directory = openat(proc, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) {
        return errno == EACCES ? Listing::denied : Listing::gone;
    }
    alignas(dirent64) char entries[32 * 1024];
    char target[64];
    ssize_t count = 0;
    bool readable = true;
    bool listed = false;
    while (readable && !search.done() &&
           (count = getdents64(directory, entries, sizeof entries)) > 0) {
        for (ssize_t at = 0; readable && at < count && !search.done();) {
            const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
            at += entry->d_reclen;
            if (entry->d_name[0] == '.') {
                continue;
            }
            listed = true;
            const ssize_t length = readlinkat(directory, entry->d_name, target, sizeof target);
            // The kernel may let this user list the descriptors but read none of them.
            readable = length >= 0 || errno != EACCES;
            if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) {
                continue;
            }
            if (const auto inode = socketInode({target, static_cast<std::size_t>(length)})) {
                search.found(*inode, pid);
            }
        }
    }
    close(directory);
    return listed ? Listing::read : Listing::empty;
}

// Reads the descriptors of the process, which is this user's `own` or another's, into the
// search until nothing is missing. `proc` is an open /proc.
void readSocketsOf(int proc, std::int32_t pid, bool own, Search& search) {
    const std::string process = std::to_string(pid);
    const Listing listing = readDescriptors(proc, process + "/fd", pid, search);
    // A process whose main thread has ended lists no descriptors of its own, and lets no one
    // but root list even those; a live thread lists the ones they share.
    if (listing != Listing::empty && !(listing == Listing::denied && own)) {
        return;
    }
    for (const std::int32_t thread : ProcessInfo::otherThreads(pid)) {
        const std::string descriptors = process + "/task/" + std::to_string(thread) + "/fd";
        if (readDescriptors(proc, descriptors, pid, search) == Listing::read) {
            return;
        }
    }
}

}  // namespace

std::vector<std::int32_t> of(const std::vector<TcpSocket>& sockets) {
    Search search(sockets);
    const int proc = search.done() ? -1 : open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (proc < 0) {
        return std::move(search).owners();
    }
    const uid_t self = geteuid();
    // First the processes of the users whose sockets are still to find; the others after.
    struct Other {
        std::int32_t pid;
        bool own;
    };
    std::vector<Other> others;
    for (const std::int32_t pid : ProcessInfo::allPids()) {
        if (search.done()) {
            break;
        }
        // The directory's owner is the process's effective user.
        struct stat process {};
        if (fstatat(proc, std::to_string(pid).c_str(), &process, 0) != 0) {
            continue;  // ended meanwhile
        }
        const bool own = process.st_uid == self;
        if (search.missesSocketsOf(process.st_uid)) {
            readSocketsOf(proc, pid, own, search);
        } else {
            others.push_back({pid, own});
        }
    }
    for (const auto& [pid, own] : others) {
        if (search.done()) {
            break;
        }
        readSocketsOf(proc, pid, own, search);
    }
    close(proc);
    return std::move(search).owners();
}

}  // namespace tollward::tools::SocketOwners
