#include "TollwardCore/Foundation/Graphemes.hpp"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/utext.h>

#include <memory>

#include "TollwardCore/Foundation/Utf8.hpp"

namespace tollward::Graphemes {
namespace {

// Building an iterator loads ICU's rules; each thread keeps one.
icu::BreakIterator* characterIterator() {
    thread_local const std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> created(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(created) : nullptr;
    }();
    return iterator.get();
}

// Calls `visit(end)` with the byte offset after each character of well-formed UTF-8, in order,
// until it returns false.
template <typename Visit>
void forEachBoundary(const std::string& text, Visit visit) {
    icu::BreakIterator* iterator = characterIterator();
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (iterator == nullptr || U_FAILURE(status)) {
        // Without ICU's rules each code point counts as a character.
        for (std::size_t end = 0; end < text.size();) {
            end += Utf8::sequenceLength(std::string_view(text).substr(end));
            if (!visit(end)) {
                break;
            }
        }
        utext_close(utext);
        return;
    }
    iterator->setText(utext, status);
    iterator->first();
    for (std::int32_t end = iterator->next(); end != icu::BreakIterator::DONE;
         end = iterator->next()) {
        if (!visit(static_cast<std::size_t>(end))) {
            break;
        }
    }
    // The iterator keeps a reference to the text, which is about to go away.
    static const icu::UnicodeString nothing;
    iterator->setText(nothing);
    utext_close(utext);
}

}  // namespace

std::size_t count(std::string_view text) {
    std::size_t characters = 0;
    forEachBoundary(Utf8::repaired(text), [&](std::size_t) {
        ++characters;
        return true;
    });
    return characters;
}

std::string fitted(std::string_view text, std::size_t width) {
    const std::string repaired = Utf8::repaired(text);
    std::size_t characters = 0;
    std::size_t cut = 0;
    if (width > 0) {
        forEachBoundary(repaired, [&](std::size_t end) {
            cut = end;
            return ++characters < width;
        });
    }
    std::string result = repaired.substr(0, cut);
    // A prepended mark at the end joins the first space into its character, so pad until the
    // text counts its width.
    for (std::size_t have = characters; have < width; have = count(result)) {
        result.append(width - have, ' ');
    }
    return result;
}

}  // namespace tollward::Graphemes
