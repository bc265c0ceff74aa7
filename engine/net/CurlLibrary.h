#pragma once
#include <curl/curl.h>

#include <optional>

namespace eng {

// libcurl, opened by the first transfer rather than by the loader at start. curl pulls in two
// dozen libraries of its own (TLS, Kerberos, LDAP, SSH, IDN, ...) whose relocated pages cost
// about 4 MB of every run, and a game that never goes on line never needs any of them.
// The library stays loaded until exit, and the table of its functions is never destroyed: curl's
// resolver threads may outlive their transfers, and a client in static storage may still be
// torn down after it.
class CurlLibrary {
public:
    // The process's libcurl, opened on the first call; null when it cannot be opened or lacks an
    // entry point we call (logged once), in which case every transfer is refused.
    static const CurlLibrary* Get();
    // Opens `file` (a name the dynamic loader searches for, or a path); empty as above. The
    // library itself is never closed.
    static std::optional<CurlLibrary> Open(const char* file);

    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_multi_init) multi_init = nullptr;
    decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&::curl_multi_perform) multi_perform = nullptr;
    decltype(&::curl_multi_info_read) multi_info_read = nullptr;
    decltype(&::curl_multi_poll) multi_poll = nullptr;
    decltype(&::curl_multi_wakeup) multi_wakeup = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
};

}  // namespace eng
