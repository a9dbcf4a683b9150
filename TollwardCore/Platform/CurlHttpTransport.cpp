#include "TollwardCore/Platform/CurlHttpTransport.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "TollwardCore/Foundation/WebAddress.hpp"

namespace tollward {

namespace {

constexpr long maximumRedirects = 10;

struct EasyDeleter {
    void operator()(CURL* handle) const noexcept { curl_easy_cleanup(handle); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const noexcept { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

void initializeOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool isSafeHeader(const std::string& name, const std::string& value) {
    const auto breaksFraming = [](char c) { return c == '\r' || c == '\n' || c == '\0'; };
    return !name.empty() && name.find(':') == std::string::npos &&
           std::none_of(name.begin(), name.end(), breaksFraming) &&
           std::none_of(value.begin(), value.end(), breaksFraming);
}

// Counts the whole body but keeps only its first bytes, so a huge answer cannot exhaust
// memory.
struct BodySink {
    std::string kept;
    std::size_t keepLimit = 0;
    std::int64_t total = 0;

    static std::size_t write(char* data, std::size_t size, std::size_t count, void* context) {
        auto* sink = static_cast<BodySink*>(context);
        const std::size_t length = size * count;
        sink->total += static_cast<std::int64_t>(length);
        if (sink->kept.size() < sink->keepLimit) {
            sink->kept.append(data, std::min(length, sink->keepLimit - sink->kept.size()));
        }
        return length;
    }
};

// The headers to send: ours, without the Accept and Expect headers libcurl would add.
std::optional<HeaderList> headerList(const HttpTransport::Request& request) {
    HeaderList list;
    const auto append = [&list](const std::string& line) {
        curl_slist* grown = curl_slist_append(list.get(), line.c_str());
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

}  // namespace

CurlHttpTransport::CurlHttpTransport() : CurlHttpTransport(Options{}) {}

CurlHttpTransport::CurlHttpTransport(Options options) : options_(std::move(options)) {}

std::optional<HttpTransport::Response> CurlHttpTransport::send(const Request& request) {
    if (!WebAddress::isSecure(request.url) ||
        (request.method != "GET" && request.method != "POST")) {
        return std::nullopt;
    }
    auto headers = headerList(request);
    if (!headers) {
        return std::nullopt;
    }
    initializeOnce();
    const std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) {
        return std::nullopt;
    }
    CURL* handle = easy.get();

    double timeout = request.timeoutSeconds;
    if (options_.maximumTimeoutSeconds) {
        timeout = std::min(timeout, *options_.maximumTimeoutSeconds);
    }
    // At least a millisecond: 0 would mean no time-out at all.
    const long timeoutMilliseconds =
        std::isfinite(timeout) ? std::clamp(std::lround(timeout * 1000.0), 1L, 86400000L) : 1L;

    BodySink sink;
    sink.keepLimit = request.maximumBodyBytes + 1;

    bool ok = curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str()) == CURLE_OK;
    const auto set = [&ok, handle](CURLoption option, auto value) {
        ok = ok && curl_easy_setopt(handle, option, value) == CURLE_OK;
    };
    set(CURLOPT_PROTOCOLS_STR, "https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "https");
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, maximumRedirects);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    if (options_.certificateAuthorities) {
        set(CURLOPT_CAINFO, options_.certificateAuthorities->c_str());
        set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    }
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_TIMEOUT_MS, timeoutMilliseconds);
    set(CURLOPT_CONNECTTIMEOUT_MS, timeoutMilliseconds);
    set(CURLOPT_HTTPHEADER, headers->get());
    set(CURLOPT_WRITEFUNCTION, &BodySink::write);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&sink));
    if (request.method == "POST") {
        set(CURLOPT_POST, 1L);
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        set(CURLOPT_POSTFIELDS, request.body.c_str());
    } else {
        set(CURLOPT_HTTPGET, 1L);
    }
    if (!ok || curl_easy_perform(handle) != CURLE_OK) {
        return std::nullopt;
    }
    long status = 0;
    if (curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK) {
        return std::nullopt;
    }
    return Response{static_cast<int>(status), sink.total, std::move(sink.kept)};
}

}  // namespace tollward
