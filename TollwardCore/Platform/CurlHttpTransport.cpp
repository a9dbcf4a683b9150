#include "TollwardCore/Platform/CurlHttpTransport.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "TollwardCore/Platform/LibCurl.hpp"
#include "TollwardCore/Platform/WebAddress.hpp"

namespace tollward {

namespace {

constexpr int maximumRedirects = 10;

using EasyDeleter = LibCurl::Deleter<&LibCurl::easyCleanup>;
using ListDeleter = LibCurl::Deleter<&LibCurl::slistFreeAll>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

bool isSafeHeader(const std::string& name, const std::string& value) {
    const auto breaksFraming = [](char c) { return c == '\r' || c == '\n' || c == '\0'; };
    return !name.empty() && name.find(':') == std::string::npos &&
           std::none_of(name.begin(), name.end(), breaksFraming) &&
           std::none_of(value.begin(), value.end(), breaksFraming);
}

// Counts the body and keeps its first bytes, up to one past the limit. A body that passes the
// limit is too large already, so the transfer stops there instead of pulling in the rest.
struct BodySink {
    std::string kept;
    std::size_t limit = 0;
    std::int64_t total = 0;

    [[nodiscard]] bool overflowed() const noexcept {
        return static_cast<std::uint64_t>(total) > limit;
    }

    static std::size_t write(char* data, std::size_t size, std::size_t count, void* context) {
        auto* sink = static_cast<BodySink*>(context);
        const std::size_t length = size * count;
        sink->total += static_cast<std::int64_t>(length);
        const std::size_t keep = sink->limit + 1;
        if (sink->kept.size() < keep) {
            sink->kept.append(data, std::min(length, keep - sink->kept.size()));
        }
        // Taking fewer bytes than offered makes libcurl end the transfer.
        return sink->overflowed() ? 0 : length;
    }
};

// The headers to send: ours, without the Accept and Expect headers libcurl would add.
std::optional<HeaderList> headerList(const LibCurl& curl, const HttpTransport::Request& request) {
    HeaderList list(nullptr, ListDeleter{&curl});
    const auto append = [&list, &curl](const std::string& line) {
        curl_slist* grown = curl.slistAppend(list.get(), line.c_str());
        if (grown == nullptr) {
            return false;
        }
        (void)list.release();
        list.reset(grown);
        return true;
    };
    for (const auto& [name, value] : request.headers) {
        if (!isSafeHeader(name, value)) {
            return std::nullopt;
        }
        // "Name;" sends a header with an empty value; "Name:" would remove it.
        if (!append(value.empty() ? name + ";" : name + ": " + value)) {
            return std::nullopt;
        }
    }
    if (!append("Accept:") || !append("Expect:")) {
        return std::nullopt;
    }
    return list;
}

// One request of an exchange: the first, or one that follows a redirect.
struct Hop {
    std::string method;
    std::string url;
};

struct HopResult {
    long status = 0;
    BodySink sink;
    // Where a redirect points, as an absolute address.
    std::optional<std::string> location;
};

// The hop that follows a redirect with this status, or absent when it is not one to follow.
// As browsers do, a 301, 302 or 303 is followed with GET, a 307 or 308 with the same request.
std::optional<Hop> redirected(const Hop& hop, long status, const std::string& location) {
    switch (status) {
        case 301:
        case 302:
        case 303:
            return Hop{"GET", location};
        case 307:
        case 308:
            return Hop{hop.method, location};
        default:
            return std::nullopt;
    }
}

// Sends one hop on a connection of its own, with libcurl's own redirect handling off.
std::optional<HopResult> perform(const LibCurl& curl, const HttpTransport::Request& request,
                                 const Hop& hop, const CurlHttpTransport::Options& options,
                                 curl_slist* headers, long timeoutMilliseconds) {
    const std::unique_ptr<CURL, EasyDeleter> easy(curl.easyInit(), EasyDeleter{&curl});
    if (!easy) {
        return std::nullopt;
    }
    CURL* handle = easy.get();
    HopResult result;
    result.sink.limit = request.maximumBodyBytes;

    bool ok = curl.easySetopt(handle, CURLOPT_URL, hop.url.c_str()) == CURLE_OK;
    const auto set = [&ok, &curl, handle](CURLoption option, auto value) {
        ok = ok && curl.easySetopt(handle, option, value) == CURLE_OK;
    };
    set(CURLOPT_PROTOCOLS_STR, "https");
    set(CURLOPT_FOLLOWLOCATION, 0L);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    if (options.certificateAuthorities) {
        set(CURLOPT_CAINFO, options.certificateAuthorities->c_str());
        set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    }
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_TIMEOUT_MS, timeoutMilliseconds);
    set(CURLOPT_CONNECTTIMEOUT_MS, timeoutMilliseconds);
    set(CURLOPT_HTTPHEADER, headers);
    set(CURLOPT_WRITEFUNCTION, &BodySink::write);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&result.sink));
    if (hop.method == "POST") {
        set(CURLOPT_POST, 1L);
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        set(CURLOPT_POSTFIELDS, request.body.c_str());
    } else {
        set(CURLOPT_HTTPGET, 1L);
    }
    if (!ok) {
        return std::nullopt;
    }
    // A body stopped at the limit still is an answer: the caller judges it too large.
    const CURLcode code = curl.easyPerform(handle);
    if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && result.sink.overflowed())) {
        return std::nullopt;
    }
    const char* location = nullptr;
    if (curl.easyGetinfo(handle, CURLINFO_RESPONSE_CODE, &result.status) != CURLE_OK ||
        curl.easyGetinfo(handle, CURLINFO_REDIRECT_URL, &location) != CURLE_OK) {
        return std::nullopt;
    }
    if (location != nullptr) {
        result.location = location;
    }
    return result;
}

}  // namespace

CurlHttpTransport::CurlHttpTransport() : CurlHttpTransport(Options{}) {}

CurlHttpTransport::CurlHttpTransport(Options options) : options_(std::move(options)) {}

std::optional<HttpTransport::Response> CurlHttpTransport::send(const Request& request) {
    if (!WebAddress::isSecure(request.url) ||
        (request.method != "GET" && request.method != "POST")) {
        return std::nullopt;
    }
    const LibCurl* curl = LibCurl::get();
    if (curl == nullptr) {
        return std::nullopt;
    }
    auto headers = headerList(*curl, request);
    if (!headers) {
        return std::nullopt;
    }

    double timeout = request.timeoutSeconds;
    if (options_.maximumTimeoutSeconds) {
        timeout = std::min(timeout, *options_.maximumTimeoutSeconds);
    }
    // At least a millisecond: 0 would mean no time-out at all.
    const long timeoutMilliseconds =
        std::isfinite(timeout) ? std::clamp(std::lround(timeout * 1000.0), 1L, 86400000L) : 1L;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);

    // Redirects are followed here rather than by libcurl, so that a POST body never leaves the
    // host it was addressed to.
    const std::string host = WebAddress::host(request.url);
    Hop hop{request.method, request.url};
    for (int redirects = 0;; ++redirects) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return std::nullopt;
        }
        auto result =
            perform(*curl, request, hop, options_, headers->get(), static_cast<long>(left.count()));
        if (!result) {
            return std::nullopt;
        }
        Response response{static_cast<int>(result->status), result->sink.total,
                          std::move(result->sink.kept)};
        const auto next = result->location && !result->sink.overflowed()
                              ? redirected(hop, result->status, *result->location)
                              : std::nullopt;
        if (!next) {
            return response;
        }
        if (redirects == maximumRedirects || !WebAddress::isSecure(next->url)) {
            return std::nullopt;
        }
        if (request.method == "POST" && WebAddress::host(next->url) != host) {
            return response;
        }
        hop = *next;
    }
}

}  // namespace tollward
