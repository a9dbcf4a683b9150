#pragma once

#include <cstdint>
#include <unordered_map>

namespace tollward::tools::SocketOwners {

// The process holding each socket inode, from the descriptors in /proc/<pid>/fd that this
// user may read. A socket shared by several processes (after a fork) belongs to the lowest pid,
// so its bytes are counted once.
[[nodiscard]] std::unordered_map<std::uint64_t, std::int32_t> byInode();

}  // namespace tollward::tools::SocketOwners
