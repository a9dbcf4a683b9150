// Arbitrary bytes as the names of files in the state directory: the snapshot text must stay
// well-formed UTF-8 with exactly one line per file, each name cut or padded to its column.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "TollwardCore/Diagnostics/DebugExport.hpp"
#include "TollwardCore/Diagnostics/StateDirectoryReport.hpp"
#include "TollwardCore/Foundation/Graphemes.hpp"
#include "TollwardCore/Foundation/Utf8.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tollward;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    DebugSnapshot snapshot;
    // "/" cannot occur in a file name, so it separates them.
    while (!bytes.empty()) {
        const auto end = std::min(bytes.find('/'), bytes.size());
        const std::string name(bytes.substr(0, end));
        snapshot.files.push_back({name, name.size(), Date(static_cast<double>(name.size())),
                                  StateDirectoryReport::classify(name)});
        bytes.remove_prefix(std::min(end + 1, bytes.size()));
    }
    const std::string text = DebugExport::text(snapshot, "/home/ann");
    if (!Utf8::isValid(text) || text.ends_with('\n')) {
        std::abort();
    }
    std::size_t lines = 1;
    for (const char c : text) {
        lines += c == '\n' ? 1 : 0;
    }
    const std::size_t header = 14;
    const std::size_t expected = header + (snapshot.files.empty() ? 1 : snapshot.files.size() + 1);
    if (lines != expected) {
        std::abort();
    }
    for (const auto& entry : snapshot.files) {
        const std::string cell = Graphemes::fitted(Utf8::singleLine(entry.name), 30);
        if (Graphemes::count(cell) != 30 || text.find("  " + cell) == std::string::npos) {
            std::abort();
        }
    }
    return 0;
}
