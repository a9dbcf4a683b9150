/*
 * Turns a compiled-in table of constant rows into the catalog map of app explanations, built once
 * on first call and kept for the program's life. Each row's views are copied into owned strings,
 * and every entry is marked as coming from the pack. A row's vendor is always set in the entry,
 * even when its text is empty.
 */
#include "TollwardCore/Catalog/KnowledgePack.hpp"

#include <iterator>
#include <optional>
#include <string_view>

namespace tollward::KnowledgePack {
namespace {

using Category = AppExplanation::Category;
using LimitAdvice = AppExplanation::LimitAdvice;
using Confidence = AppExplanation::Confidence;

// One catalog entry as constant data; its views refer to literals in the included rows, which live
// for the whole program.
struct Row {
    std::string_view key;
    std::string_view vendor;
    Category category;
    LimitAdvice limitAdvice;
    Confidence confidence;
    std::string_view whatItIs;
    std::string_view whyTraffic;
    // Only the note is optional here: an absent note stays absent in the entry, while an empty
    // view would become an empty note.
    std::optional<std::string_view> limitNote;
};

// Generated at build time from data/knowledge-pack.json.
constexpr Row rows[] = {
#include "KnowledgePackRows.inc"
};

std::unordered_map<std::string, AppExplanation> build() {
    std::unordered_map<std::string, AppExplanation> map;
    map.reserve(std::size(rows));
    for (const Row& row : rows) {
        // emplace leaves the map unchanged when the key is already present, so if two rows share a
        // key, the first row wins.
        map.emplace(std::string(row.key),
                    AppExplanation{
                        .whatItIs = std::string(row.whatItIs),
                        .whyTraffic = std::string(row.whyTraffic),
                        .category = row.category,
                        .vendor = std::string(row.vendor),
                        .limitAdvice = row.limitAdvice,
                        .limitNote = row.limitNote ? std::optional<std::string>(*row.limitNote)
                                                   : std::nullopt,
                        .confidence = row.confidence,
                        .source = AppExplanation::Source::pack,
                    });
    }
    return map;
}

}  // namespace

const std::unordered_map<std::string, AppExplanation>& entries() {
    // A function-local static is initialised exactly once, and since C++11 that initialisation is
    // thread-safe. Later calls return the same map.
    static const auto map = build();
    return map;
}

}  // namespace tollward::KnowledgePack
