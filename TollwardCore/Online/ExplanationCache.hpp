#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "TollwardCore/Catalog/AppExplanation.hpp"
#include "TollwardCore/Foundation/Date.hpp"
#include "TollwardCore/Foundation/Json.hpp"
#include "TollwardCore/Storage/Persistence.hpp"

namespace tollward {

// The online lookup's answers by the exact name looked up, so a name is asked about once. Holds
// at most 200; storing past that removes the answer stored earliest. Answers never expire.
class ExplanationCache {
public:
    struct Entry {
        AppExplanation explanation;
        // When the answer was stored.
        Date fetchedAt;

        bool operator==(const Entry&) const = default;
    };

    static constexpr std::size_t capacity = 200;

    [[nodiscard]] const std::map<std::string, Entry>& entries() const noexcept { return entries_; }

    // Exact, case-sensitive match.
    [[nodiscard]] std::optional<AppExplanation> explanation(const std::string& name) const;

    // Stores or replaces the answer for the name, then removes the earliest answers beyond the
    // capacity; the one just stored goes too if its time is the earliest (the clock went back).
    void store(AppExplanation explanation, const std::string& name, Date at);

    [[nodiscard]] Json::Ordered toJson() const;
    // A missing "entries" gives an empty cache; an entry without its answer or time, or any
    // value of the wrong type, rejects the whole document. More than the capacity loads whole.
    [[nodiscard]] static std::optional<ExplanationCache> fromJson(const Json::Value& value);

    // "explanations.json" in the state directory; empty when missing or unreadable.
    [[nodiscard]] static ExplanationCache load(
        const std::filesystem::path& directory = Persistence::directory());
    void save(const std::filesystem::path& directory = Persistence::directory()) const;

    bool operator==(const ExplanationCache&) const = default;

private:
    std::map<std::string, Entry> entries_;
};

}  // namespace tollward
