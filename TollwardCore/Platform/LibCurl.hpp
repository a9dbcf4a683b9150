#pragma once

#include <curl/curl.h>

#include <memory>

namespace tollward {

// libcurl, loaded the first time an address is checked or a request sent. Linked in, it and the
// libraries it pulls in (TLS, Kerberos, LDAP, SSH and more) took about 6 MB of every run's
// resident memory, while most runs never send a request.
struct LibCurl {
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFreeAll = nullptr;
    decltype(&curl_url) url = nullptr;
    decltype(&curl_url_set) urlSet = nullptr;
    decltype(&curl_url_get) urlGet = nullptr;
    decltype(&curl_url_cleanup) urlCleanup = nullptr;
    decltype(&curl_free) free = nullptr;

    // The library, loaded and initialised on the first call and kept for the process's life;
    // null when it cannot be loaded.
    [[nodiscard]] static const LibCurl* get();
    // Loads and initialises the library of that file name; null, with the reason logged, when
    // it cannot. `get` calls it once, with libcurl's name.
    [[nodiscard]] static std::unique_ptr<const LibCurl> load(const char* name);

    // Frees what the library handed out through its own function, for a std::unique_ptr:
    // LibCurl::Deleter<&LibCurl::urlCleanup>{curl}.
    template <auto release>
    struct Deleter {
        const LibCurl* curl;
        template <typename Handle>
        void operator()(Handle* handle) const noexcept {
            (curl->*release)(handle);
        }
    };
};

}  // namespace tollward
