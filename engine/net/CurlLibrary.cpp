/*
 * Loads libcurl at run time and fills a table of pointers to its functions. Get opens the library
 * once for the whole process and hands out that table; Open does the work for a given file, with
 * Bind looking up one symbol at a time. A table comes back complete or not at all, so its holder
 * may call through each member without a null check.
 */
#include "engine/net/CurlLibrary.h"

#include <dlfcn.h>

#include <string>
#include <type_traits>

#include "engine/core/Log.h"

namespace eng {

namespace {

// The soname libcurl has had since 2006; the development package's unversioned link is not
// installed on a player's machine.
constexpr const char* kLibcurl = "libcurl.so.4";

template <typename Fn>
bool Bind(void* handle, const char* name, Fn& out) {
    out = reinterpret_cast<Fn>(dlsym(handle, name));
    if (!out) log::Error(std::string("libcurl lacks ") + name);
    return out != nullptr;
}

}  // namespace

std::optional<CurlLibrary> CurlLibrary::Open(const char* file) {
    // RTLD_NOW makes an unresolved symbol fail here, where it can be reported, and not at some
    // later call.
    void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        log::Error(std::string("libcurl does not load: ") + (why ? why : file));
        return std::nullopt;
    }
    std::optional<CurlLibrary> lib{std::in_place};
    // The chain stops at the first name not found, so one missing symbol is logged. A member added
    // to the class needs its Bind here too, or it stays null.
    bool bound = Bind(handle, "curl_global_init", lib->global_init) &&
                 Bind(handle, "curl_easy_init", lib->easy_init) &&
                 Bind(handle, "curl_easy_cleanup", lib->easy_cleanup) &&
                 Bind(handle, "curl_easy_setopt", lib->easy_setopt) &&
                 Bind(handle, "curl_easy_getinfo", lib->easy_getinfo) &&
                 Bind(handle, "curl_easy_strerror", lib->easy_strerror) &&
                 Bind(handle, "curl_multi_init", lib->multi_init) &&
                 Bind(handle, "curl_multi_cleanup", lib->multi_cleanup) &&
                 Bind(handle, "curl_multi_add_handle", lib->multi_add_handle) &&
                 Bind(handle, "curl_multi_remove_handle", lib->multi_remove_handle) &&
                 Bind(handle, "curl_multi_perform", lib->multi_perform) &&
                 Bind(handle, "curl_multi_info_read", lib->multi_info_read) &&
                 Bind(handle, "curl_multi_poll", lib->multi_poll) &&
                 Bind(handle, "curl_multi_wakeup", lib->multi_wakeup) &&
                 Bind(handle, "curl_slist_append", lib->slist_append) &&
                 Bind(handle, "curl_slist_free_all", lib->slist_free_all);
    if (!bound) {
        dlclose(handle);
        return std::nullopt;
    }
    return lib;
}

const CurlLibrary* CurlLibrary::Get() {
    static_assert(std::is_trivially_destructible_v<std::optional<CurlLibrary>>);
    // A failed load is kept as well: later calls return null without trying again.
    static const std::optional<CurlLibrary> loaded = Open(kLibcurl);
    return loaded ? &*loaded : nullptr;
}

}  // namespace eng
