#pragma once

#include "SystemTools/Support/TcpSockets.hpp"

#include <cstdint>
#include <vector>

namespace tollward::tools::SocketOwners {

// The process holding each of the sockets (in their order; 0 for a socket no process this
// user may inspect holds), from the descriptors in /proc/<pid>/fd, or in a live thread's
// /proc/<pid>/task/<tid>/fd where the main thread has ended. Reading descriptors is most
// of the work, so first come the processes of the users with sockets still to find, the others
// only for sockets still unfound after them (handed to another user's process, or opened
// before the process changed its user), and the search stops once every socket is found. A
// socket shared by several processes (after a fork) belongs to the lowest pid among those read
// first, so its bytes are counted once.
[[nodiscard]] std::vector<std::int32_t> of(const std::vector<TcpSocket>& sockets);

}  // namespace tollward::tools::SocketOwners
