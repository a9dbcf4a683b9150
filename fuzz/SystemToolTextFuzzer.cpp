// Arbitrary bytes as the kernel texts the system tools read (a process's stat and status, the
// route tables) and as the names and paths they print, which must come out as single lines of
// valid UTF-8 whatever went in.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "SystemTools/Support/DefaultRoute.hpp"
#include "SystemTools/Support/ProcessInfo.hpp"
#include "SystemTools/Support/ToolText.hpp"

namespace {

// Valid UTF-8 with no control character and, for a comma-separated field, no comma.
bool isCleanLine(std::string_view text, bool commas) {
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        if (lead < 0x80) {
            if (lead < 0x20 || lead == 0x7F || (commas && lead == ',')) {
                return false;
            }
            ++at;
            continue;
        }
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (lead < 0xC2 || lead > 0xF4 || at + length > text.size()) {
            return false;
        }
        for (std::size_t i = 1; i < length; ++i) {
            if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) {
                return false;
            }
        }
        at += length;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t split = text.find('\0');
    const std::string_view stat = text.substr(0, split);
    const std::string_view status = split == std::string_view::npos ? "" : text.substr(split + 1);
    if (const auto process = tollward::tools::ProcessInfo::parse(1, stat, status)) {
        if (!isCleanLine(tollward::tools::ToolText::csvField(process->name), true)) {
            std::abort();
        }
    }
    (void)tollward::tools::DefaultRoute::parseIPv4(text);
    (void)tollward::tools::DefaultRoute::parseIPv6(text);
    if (!isCleanLine(tollward::tools::ToolText::printable(text), false) ||
        !isCleanLine(tollward::tools::ToolText::csvField(text), true)) {
        std::abort();
    }
    return 0;
}
