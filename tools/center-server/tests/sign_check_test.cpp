/*
 * Tests the MD5 signing of request bodies and the comparison of a received sign with the expected
 * one. Md5Hex is checked first against published digests, then SignOf as that digest over body and
 * secret, and last SignMatches, which takes the body, the secret and the header text.
 */
#include "sign_check.h"

#include <gtest/gtest.h>

namespace center {
namespace {

// The expected signs below were computed with this value, so changing it means computing them
// again.
constexpr const char* kSecret = "0123456789abcdefgh";

TEST(Md5HexTest, MatchesKnownDigests) {
  EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Md5Hex("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
}

TEST(SignOfTest, DigestsBodyBytesFollowedBySecret) {
  EXPECT_EQ(SignOf(R"({"a":1})", kSecret), "a136a26eb896c53ba1dcc3b6283d972e");
  // Non-ASCII bodies are signed over their UTF-8 bytes.
  EXPECT_EQ(SignOf("{\"\xE5\x90\x8D\":\"\xE5\x80\xBC\"}", kSecret), "d948dfddb2954592b8ed2643aca84443");
  // No secret: the bare body digest, which is why the server refuses to run without one.
  EXPECT_EQ(SignOf(R"({"a":1})", ""), "bb3b208122f528e7c1ad7807d0cf3a30");
}

struct SignCase {
  const char* name;
  const char* body;
  const char* header;
  bool accepted;
};

void PrintTo(const SignCase& c, std::ostream* os) { *os << c.name; }

class SignMatchesTest : public testing::TestWithParam<SignCase> {};

// A match must be exact in case and length, with no trimming of the header.
TEST_P(SignMatchesTest, AcceptsOnlyTheExactSign) {
  const SignCase& c = GetParam();
  EXPECT_EQ(SignMatches(c.body, kSecret, c.header), c.accepted);
}

// Most cases keep the body and vary the sign: the final d becomes e, one digit is dropped to leave
// 31, or a space is added. The case without_secret sends the bare body digest, which must not
// pass.
INSTANTIATE_TEST_SUITE_P(
    Cases, SignMatchesTest,
    testing::Values(SignCase{"correct", R"({"a":1})", "a136a26eb896c53ba1dcc3b6283d972e", true},
                    SignCase{"body_changed", R"({"a":2})", "a136a26eb896c53ba1dcc3b6283d972e", false},
                    SignCase{"upper_case_hex", R"({"a":1})", "A12411F5A8859B7DCF701B79BE80354D", false},
                    SignCase{"without_secret", R"({"a":1})", "bb3b208122f528e7c1ad7807d0cf3a30", false},
                    SignCase{"one_digit_off", R"({"a":1})", "a12411f5a8859b7dcf701b79be80354e", false},
                    SignCase{"truncated", R"({"a":1})", "a12411f5a8859b7dcf701b79be80354", false},
                    SignCase{"trailing_space", R"({"a":1})", "a136a26eb896c53ba1dcc3b6283d972e ", false},
                    SignCase{"empty", R"({"a":1})", "", false}),
    [](const testing::TestParamInfo<SignCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace center
