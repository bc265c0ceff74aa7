/*
 * Checks the JSON parser and the typed member readers built on it. Text goes through ParseJson,
 * which gives either a value or an error message, and the readers then take one named member out
 * of an object, returning false when it is absent or of the wrong type. The tests cover integer
 * ranges, type checks, nesting depth, bad syntax, NUL bytes and repeated keys.
 */
#include "engine/format/Json.h"

#include <gtest/gtest.h>

using eng::Json;

namespace {

// For texts that ought to be valid: a parse error is recorded as a failure, and the caller carries
// on with a default Json instead of stopping.
Json Parse(std::string_view text) {
    std::string error;
    auto json = eng::ParseJson(text, &error);
    EXPECT_TRUE(json) << error;
    return json.value_or(Json());
}

// Depth 2 gives "[[]]".
std::string Nested(int depth) { return std::string(size_t(depth), '[') + std::string(size_t(depth), ']'); }

}  // namespace

TEST(Json, IntegersAreRangeCheckedNeverWrapped) {
    struct Case {
        const char* value;
        bool int32Ok;
        bool int64Ok;
    };
    const Case cases[] = {
        {"0", true, true},
        {"2147483647", true, true},
        {"-2147483648", true, true},
        {"2147483648", false, true},
        {"-2147483649", false, true},
        {"4294967296", false, true},
        {"9223372036854775807", false, true},
        {"-9223372036854775808", false, true},
        {"9223372036854775808", false, false},   // parsed as unsigned
        {"18446744073709551616", false, false},  // beyond every integer: parsed as a double
        {"1.5", false, false},
        {"3.0", false, false},
        {"\"5\"", false, false},
        {"true", false, false},
        {"null", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The value is pasted in as it stands, so the row with its own quotes becomes {"n":"5"}, a
        // text, and must be refused by both readers.
        Json object = Parse(std::string("{\"n\":") + c.value + "}");
        // 42 appears in no row, so finding it afterwards shows that nothing was stored.
        int32_t small = 42;
        int64_t large = 42;
        std::string error;
        EXPECT_EQ(eng::ReadInt32(object, "n", small, &error), c.int32Ok) << error;
        EXPECT_EQ(eng::ReadInt64(object, "n", large, &error), c.int64Ok) << error;
        // A refused read leaves the target alone.
        EXPECT_EQ(std::to_string(small), c.int32Ok ? c.value : "42");
        // Comparing as text works because each accepted row is written just as to_string prints
        // it, with no plus sign, leading zero or fraction.
        EXPECT_EQ(std::to_string(large), c.int64Ok ? c.value : "42");
    }
}

TEST(Json, MemberReadersCheckPresenceAndType) {
    Json object = Parse(R"({"name":"g1","value":"120","price":2,"ratio":0.25,"on":false,"list":[1]})");
    std::string text, error;
    double number = 0;
    bool flag = true;

    EXPECT_TRUE(eng::ReadString(object, "value", text, &error));
    EXPECT_EQ(text, "120");
    EXPECT_FALSE(eng::ReadString(object, "price", text, &error)) << "a number is not a text";
    EXPECT_NE(error.find("\"price\""), std::string::npos) << error;

    EXPECT_TRUE(eng::ReadDouble(object, "ratio", number));
    EXPECT_EQ(number, 0.25);
    // The conversion goes one way only: an integer is accepted as a double, but 3.0 is refused as
    // an integer.
    EXPECT_TRUE(eng::ReadDouble(object, "price", number)) << "an integer is a number";
    EXPECT_EQ(number, 2.0);
    EXPECT_FALSE(eng::ReadDouble(object, "value", number));

    EXPECT_TRUE(eng::ReadBool(object, "on", flag));
    EXPECT_FALSE(flag);
    // Numbers are not taken for truth values, so 2 is no bool.
    EXPECT_FALSE(eng::ReadBool(object, "price", flag));

    EXPECT_FALSE(eng::ReadString(object, "absent", text, &error));
    EXPECT_NE(error.find("\"absent\" is missing"), std::string::npos) << error;
    // A value that is not an object makes the reader return false like an absent member.
    EXPECT_FALSE(eng::ReadString(object["list"], "name", text, &error)) << "an array has no members";
    EXPECT_FALSE(eng::ReadString(Json(), "name", text));
}

TEST(Json, NestingIsLimited) {
    std::string error;
    // The default limit is inclusive: 64 levels pass and 65 do not.
    EXPECT_TRUE(eng::ParseJson(Nested(64), &error)) << error;
    EXPECT_FALSE(eng::ParseJson(Nested(65), &error));
    EXPECT_NE(error.find("64"), std::string::npos) << error;
    // Objects and arrays count as levels, plain values do not: two objects and one array make 3,
    // so a limit of 3 passes and 2 fails.
    EXPECT_TRUE(eng::ParseJson(R"({"a":{"b":[1]}})", nullptr, 3));
    EXPECT_FALSE(eng::ParseJson(R"({"a":{"b":[1]}})", nullptr, 2));
    // Far too deep for any recursion: must fail cleanly, not overflow the stack.
    EXPECT_FALSE(eng::ParseJson(Nested(1000000), &error));
}

TEST(Json, BadSyntaxIsAnError) {
    for (std::string_view text : {"", "{", "[1,]", "{\"a\":}", "{} x", "{'a':1}", "\"\xff\"", "[1 2]", "nul"}) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(eng::ParseJson(text, &error));
        EXPECT_FALSE(error.empty());
        // The JSON library starts its exception texts with this tag; the caller must get a message
        // without it.
        EXPECT_EQ(error.find("[json.exception"), std::string::npos) << error;
    }
}

TEST(Json, NulBytesAndRepeatedKeysAreErrors) {
    using namespace std::string_literals;
    struct Case {
        const char* what;
        // A std::string with its own length, because a C string would end at the NUL the test is
        // about.
        std::string text;
        const char* error;  // a part of the error; null when the text is valid
    };
    const Case cases[] = {
        {"NUL after the object", "{\"a\":1}\0garbage"s, "NUL byte at offset 7"},
        {"NUL inside a text", "{\"a\":\"x\0y\"}"s, "NUL byte"},
        {"an escaped NUL is fine", R"({"a":"x\u0000y"})", nullptr},
        {"a repeated key", R"({"Level":2,"Level":99})", "\"Level\" appears twice"},
        {"a repeated key deeper down", R"({"state":{"code":1,"code":0}})", "\"code\" appears twice"},
        {"the same key in sibling objects", R"({"a":{"k":1},"b":{"k":2},"c":[{"k":1},{"k":2}]})", nullptr},
        {"the same key in parent and child", R"({"k":{"k":{"k":1}}})", nullptr},
    };
    for (const Case& c : cases) {
        std::string error;
        auto json = eng::ParseJson(c.text, &error);
        // A valid row has no message, and its null must not reach find below.
        if (!c.error) {
            EXPECT_TRUE(json) << c.what << ": " << error;
            continue;
        }
        EXPECT_FALSE(json) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
}
