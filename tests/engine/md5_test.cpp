#include "engine/format/Md5.h"

#include <gtest/gtest.h>

TEST(Md5, KnownAnswers) {
    struct Case {
        std::string input;
        const char* hex;
    };
    const Case cases[] = {
        // The test suite of RFC 1321, appendix A.5.
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        // Bytes, not C strings: an embedded zero counts, and UTF-8 text is hashed as its bytes.
        {std::string("a\0b", 3), "70350f6027bce3713f6b76473084309b"},
        {"é", "66ddcd97cfdeabb2f6fb8a999b4bc76f"},
        {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
    };
    for (const Case& c : cases) EXPECT_EQ(eng::Md5Hex(c.input), c.hex) << c.input.substr(0, 40);
}
