// Arbitrary bytes as the command line `ps` shows for a pid a state file names as a resume
// shell: only a resume script of whole positive pids is ever read back, and it reads as written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "TollwardCore/Enforcement/Enforcer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using tollward::Enforcer;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto pids = Enforcer::resumedPids(text, "/bin/sh");
    if (!pids) {
        return 0;
    }
    const std::string lead = "/bin/sh -c sleep ";
    const auto script = Enforcer::resumeScript(*pids, 0);
    if (!script || !text.starts_with(lead) ||
        !text.ends_with(std::string_view(*script).substr(std::string_view("sleep 0").size()))) {
        std::abort();
    }
    for (const std::int32_t pid : *pids) {
        if (pid < 1) {
            std::abort();
        }
    }
    return 0;
}
