#include "TollwardCore/Platform/LibCurl.hpp"

#include <dlfcn.h>

#include <memory>

namespace tollward {

namespace {

// The name every libcurl of this interface has carried since 2006.
constexpr const char* libraryName = "libcurl.so.4";

template <typename Function>
bool bind(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

std::unique_ptr<const LibCurl> load() {
    void* library = dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        return nullptr;
    }
    auto curl = std::make_unique<LibCurl>();
    decltype(&curl_global_init) globalInit = nullptr;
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
    // Initialised here, once and before any thread can use it, as libcurl asks.
    if (!bound || globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        dlclose(library);
        return nullptr;
    }
    return curl;
}

}  // namespace

const LibCurl* LibCurl::get() {
    static const std::unique_ptr<const LibCurl> loaded = load();
    return loaded.get();
}

}  // namespace tollward
