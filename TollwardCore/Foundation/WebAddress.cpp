#include "TollwardCore/Foundation/WebAddress.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

namespace tollward::WebAddress {

namespace {

struct UrlDeleter {
    // Lets a unique_ptr release the libcurl URL handle however isSecure returns.
    void operator()(CURLU* handle) const noexcept { curl_url_cleanup(handle); }
};
struct CurlTextDeleter {
    // Strings returned by curl_url_get must be released with curl_free, not delete.
    void operator()(char* text) const noexcept { curl_free(text); }
};

// The host named by the authority after "scheme://", or empty. The URL parser alone would
// read "https:///path" as the host "path".
std::string_view authorityHost(std::string_view text) {
    // The first colon ends the scheme; without "//" right after it there is no authority, so
    // "mailto:x" gives empty.
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || text.substr(colon + 1, 2) != "//") {
        return {};
    }
    std::string_view authority = text.substr(colon + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority = authority.substr(at + 1);
    }
    // A bracketed IPv6 literal keeps its inner colons: "[::1]:8080" gives "::1"; no closing
    // bracket gives empty.
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        return close == std::string_view::npos ? std::string_view{}
                                               : authority.substr(1, close - 1);
    }
    // Any port after a colon is dropped: "host:443" gives "host".
    return authority.substr(0, authority.find(':'));
}

}  // namespace

bool isSecure(std::string_view text) {
    const std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    // curl_url_set reads a C string, so an embedded NUL would cut the text short; such text, and
    // text with no authority host, is refused first.
    if (!url || text.find('\0') != std::string_view::npos || authorityHost(text).empty()) {
        return false;
    }
    const std::string owned(text);
    // CURLU_NON_SUPPORT_SCHEME lets the parser accept schemes this libcurl cannot fetch, so a
    // well-formed URL reaches the scheme test instead of failing here.
    if (curl_url_set(url.get(), CURLUPART_URL, owned.c_str(), CURLU_NON_SUPPORT_SCHEME) !=
        CURLUE_OK) {
        return false;
    }
    char* rawScheme = nullptr;
    if (curl_url_get(url.get(), CURLUPART_SCHEME, &rawScheme, 0) != CURLUE_OK) {
        return false;
    }
    const std::unique_ptr<char, CurlTextDeleter> scheme(rawScheme);
    std::string lowered(scheme.get());
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lowered == "https";
}

}  // namespace tollward::WebAddress
