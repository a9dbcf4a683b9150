// Arbitrary bytes, invalid UTF-8 included, as a process name: the catalog lookup must never crash,
// and whatever it finds must be one of the catalog's own entries.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "TollwardCore/Catalog/ExplanationStore.hpp"
#include "TollwardCore/Catalog/KnowledgePack.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tollward;
    static const ExplanationStore store(KnowledgePack::entries());
    const std::string name(reinterpret_cast<const char*>(data), size);
    const auto found = store.explanation(name);
    if (found && std::none_of(store.exact().begin(), store.exact().end(),
                              [&](const auto& entry) { return entry.second == *found; })) {
        std::abort();
    }
    return 0;
}
