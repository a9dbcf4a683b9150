#include "TollwardCore/Platform/WebAddress.hpp"

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <string>

#include "TollwardCore/Platform/LibCurl.hpp"

namespace tollward::WebAddress {

namespace {

using UrlDeleter = LibCurl::Deleter<&LibCurl::urlCleanup>;
using TextDeleter = LibCurl::Deleter<&LibCurl::free>;

// The host named by the authority after "scheme://", or empty. The URL parser alone would
// read "https:///path" as the host "path".
std::string_view authorityHost(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || text.substr(colon + 1, 2) != "//") {
        return {};
    }
    std::string_view authority = text.substr(colon + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority = authority.substr(at + 1);
    }
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        return close == std::string_view::npos ? std::string_view{}
                                               : authority.substr(1, close - 1);
    }
    return authority.substr(0, authority.find(':'));
}

// One part of the address as the URL parser reads it, in lower case; absent when the address is
// malformed, names no host or lacks that part.
std::optional<std::string> lowerCasePart(std::string_view text, CURLUPart part) {
    if (text.find('\0') != std::string_view::npos || authorityHost(text).empty()) {
        return std::nullopt;
    }
    const LibCurl* curl = LibCurl::get();
    if (curl == nullptr) {
        return std::nullopt;
    }
    const std::unique_ptr<CURLU, UrlDeleter> url(curl->url(), UrlDeleter{curl});
    const std::string owned(text);
    char* raw = nullptr;
    if (!url ||
        curl->urlSet(url.get(), CURLUPART_URL, owned.c_str(), CURLU_NON_SUPPORT_SCHEME) !=
            CURLUE_OK ||
        curl->urlGet(url.get(), part, &raw, 0) != CURLUE_OK) {
        return std::nullopt;
    }
    const std::unique_ptr<char, TextDeleter> owner(raw, TextDeleter{curl});
    std::string lowered(raw);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lowered;
}

}  // namespace

bool isSecure(std::string_view text) {
    return lowerCasePart(text, CURLUPART_SCHEME) == "https";
}

std::string host(std::string_view text) {
    return lowerCasePart(text, CURLUPART_HOST).value_or(std::string{});
}

}  // namespace tollward::WebAddress
