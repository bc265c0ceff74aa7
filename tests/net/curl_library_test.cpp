#include "engine/net/CurlLibrary.h"

#include <gtest/gtest.h>

using eng::CurlLibrary;

TEST(CurlLibrary, OpensOnlyALibraryWithEveryEntryPoint) {
    struct Case {
        const char* file;
        bool opens;
    } cases[] = {
        {"libcurl.so.4", true},
        {"libcurl-that-is-not-there.so.4", false},
        {"libc.so.6", false},  // loads, but holds none of curl's functions
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::optional<CurlLibrary> lib = CurlLibrary::Open(c.file);
        ASSERT_EQ(lib.has_value(), c.opens);
        if (!lib) continue;
        // A working table: a handle made, set and freed through it.
        CURL* easy = lib->easy_init();
        ASSERT_NE(easy, nullptr);
        EXPECT_EQ(lib->easy_setopt(easy, CURLOPT_URL, "http://127.0.0.1/"), CURLE_OK);
        lib->easy_cleanup(easy);
        EXPECT_STREQ(lib->easy_strerror(CURLE_OK), "No error");
    }
}
