#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "TollwardCore/Foundation/Json.hpp"

namespace tollward {

// What the program tells the user about one app or background process: what it is, why it uses
// the network, whether limiting it is safe, and where the description came from.
struct AppExplanation {
    enum class Category {
        browser,
        messaging,
        media,
        cloudSync,
        updater,
        devTool,
        system,
        security,
        vpnProxy,
        game,
        productivity,
        ai,
        other,
    };
    enum class LimitAdvice { safe, caution, avoid };
    enum class Confidence { reviewed, generated };
    enum class Source { pack, cloud };

    static constexpr std::array allCategories{
        Category::browser,  Category::messaging, Category::media,        Category::cloudSync,
        Category::updater,  Category::devTool,   Category::system,       Category::security,
        Category::vpnProxy, Category::game,      Category::productivity, Category::ai,
        Category::other,
    };
    static constexpr std::array allLimitAdvice{LimitAdvice::safe, LimitAdvice::caution,
                                               LimitAdvice::avoid};
    static constexpr std::array allConfidences{Confidence::reviewed, Confidence::generated};
    static constexpr std::array allSources{Source::pack, Source::cloud};

    std::string whatItIs;
    std::string whyTraffic;
    Category category = Category::other;
    std::optional<std::string> vendor;
    LimitAdvice limitAdvice = LimitAdvice::caution;
    std::optional<std::string> limitNote;
    Confidence confidence = Confidence::generated;
    Source source = Source::pack;

    bool operator==(const AppExplanation&) const = default;

    // The raw strings, exactly as stored.
    [[nodiscard]] static std::string_view rawValue(Category value) noexcept;
    [[nodiscard]] static std::string_view rawValue(LimitAdvice value) noexcept;
    [[nodiscard]] static std::string_view rawValue(Confidence value) noexcept;
    [[nodiscard]] static std::string_view rawValue(Source value) noexcept;

    // Exact, case-sensitive conversions; absent for any other text.
    [[nodiscard]] static std::optional<Category> categoryFromRawValue(
        std::string_view raw) noexcept;
    [[nodiscard]] static std::optional<LimitAdvice> limitAdviceFromRawValue(
        std::string_view raw) noexcept;
    [[nodiscard]] static std::optional<Confidence> confidenceFromRawValue(
        std::string_view raw) noexcept;
    [[nodiscard]] static std::optional<Source> sourceFromRawValue(std::string_view raw) noexcept;

    // Lenient readings of a stored text: one the program does not know takes the fallback
    // (other, caution, generated; for the source, anything but "pack" means the online lookup).
    [[nodiscard]] static Category decodeCategory(std::string_view text) noexcept;
    [[nodiscard]] static LimitAdvice decodeLimitAdvice(std::string_view text) noexcept;
    [[nodiscard]] static Confidence decodeConfidence(std::string_view text) noexcept;
    [[nodiscard]] static Source decodeSource(std::string_view text) noexcept;

    // The text shown for the advice.
    [[nodiscard]] static std::string_view label(LimitAdvice advice) noexcept;

    // Every key present except an absent vendor or note, which are left out rather than null.
    [[nodiscard]] Json::Ordered toJson() const;
    // Lenient: missing or null keys take defaults and unknown enumeration texts their fallbacks.
    // Absent only when the value is not an object or a key holds something other than a string.
    [[nodiscard]] static std::optional<AppExplanation> fromJson(const Json::Value& value);
};

}  // namespace tollward
