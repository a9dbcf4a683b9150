// Arbitrary bytes as `ps` output: the parser must never crash or hang, every entry sits under
// its own pid, and every command has an app label.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "TollwardCore/Sampling/ProcessTable.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tollward;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const auto& [pid, entry] : ProcessTable::parse(text)) {
        if (pid != entry.pid || entry.command.empty() ||
            entry.command.find('\n') != std::string_view::npos) {
            std::abort();
        }
        const auto label = ProcessTable::appLabel(entry.command);
        if (label.size() > entry.command.size() ||
            (label != "/" && label.find('/') != std::string_view::npos)) {
            std::abort();
        }
    }
    (void)ProcessTable::appLabel(text);
    return 0;
}
