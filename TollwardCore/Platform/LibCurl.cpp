/*
 * Loads libcurl at run time with dlopen and binds the functions the transport needs into a LibCurl
 * table. It initialises the library and hands out one process-wide instance. Any failure is logged
 * and leaves no instance, so callers of get() must handle null.
 */
#include "TollwardCore/Platform/LibCurl.hpp"

#include <dlfcn.h>

#include <memory>
#include <string>
#include <string_view>

#include "TollwardCore/Platform/TollwardLog.hpp"

namespace tollward {

namespace {

// The name every libcurl of this interface has carried since 2006.
constexpr const char* libraryName = "libcurl.so.4";

template <typename Function>
bool bind(void* library, const char* name, Function& function) {
    // The cast assumes the symbol has the signature declared by the curl headers. A null result
    // means the symbol is absent.
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

void logUnavailable(std::string_view reason) {
    TollwardLog::network.error("libcurl unavailable: " + std::string(reason));
}

// The loader's own account of the dlopen or dlsym that failed last.
void logLoaderError() {
    // dlerror reports the latest loader failure and clears it, so it has to be read straight after
    // the failing dlopen or dlsym.
    const char* message = dlerror();
    logUnavailable(message != nullptr ? message : "no reason given by the loader");
}

}  // namespace

std::unique_ptr<const LibCurl> LibCurl::load(const char* name) {
    void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        logLoaderError();
        return nullptr;
    }
    auto curl = std::make_unique<LibCurl>();
    decltype(&curl_global_init) globalInit = nullptr;
    // The && chain stops at the first missing symbol, so the loader error logged below describes
    // that symbol.
    const bool bound = bind(library, "curl_global_init", globalInit) &&
                       bind(library, "curl_easy_init", curl->easyInit) &&
                       bind(library, "curl_easy_setopt", curl->easySetopt) &&
                       bind(library, "curl_easy_perform", curl->easyPerform) &&
                       bind(library, "curl_easy_getinfo", curl->easyGetinfo) &&
                       bind(library, "curl_easy_cleanup", curl->easyCleanup) &&
                       bind(library, "curl_slist_append", curl->slistAppend) &&
                       bind(library, "curl_slist_free_all", curl->slistFreeAll) &&
                       bind(library, "curl_url", curl->url) &&
                       bind(library, "curl_url_set", curl->urlSet) &&
                       bind(library, "curl_url_get", curl->urlGet) &&
                       bind(library, "curl_url_cleanup", curl->urlCleanup) &&
                       bind(library, "curl_free", curl->free);
    if (!bound) {
        logLoaderError();
        // The library is closed because no LibCurl will hold its functions.
        dlclose(library);
        return nullptr;
    }
    // Initialised here, once and before any thread can use it, as libcurl asks.
    const CURLcode initialised = globalInit(CURL_GLOBAL_DEFAULT);
    if (initialised != CURLE_OK) {
        logUnavailable("curl_global_init returned " + std::to_string(initialised));
        dlclose(library);
        return nullptr;
    }
    // After a successful load the library handle is never closed, so the bound pointers stay valid
    // as long as the program runs.
    return curl;
}

const LibCurl* LibCurl::get() {
    // load runs once, on the first call, with thread-safe static initialisation. A failed load
    // stays null for every later call and is not retried.
    static const std::unique_ptr<const LibCurl> loaded = load(libraryName);
    return loaded.get();
}

}  // namespace tollward
