/*
 * Pins down how command-line arguments and the environment secret become CenterOptions or an error
 * text. Tests of good input first assert an empty error and then look at the options, while the
 * table at the end holds one bad command line per row with its exact message. The second argument
 * of ParseCenterOptions stands for the environment value, and nullptr means the variable is not
 * set, as with getenv.
 */
#include "center_options.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace center {
namespace {

// Passes just the two required settings, so the other values seen here are defaults. A changed
// default host would alter which network interfaces the server listens on.
TEST(CenterOptionsTest, DefaultsAreLoopbackInMemory) {
  const OptionsResult r = ParseCenterOptions({"--rules", "r.json", "--secret", "s"}, nullptr);
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.host, "127.0.0.1");
  EXPECT_EQ(r.options.port, 8787);
  EXPECT_EQ(r.options.dbPath, ":memory:");
  EXPECT_FALSE(r.options.closed);
  EXPECT_FALSE(r.options.help);
}

// Mixes "--name=value" with "--name value" to cover both forms. Port 0 must be accepted as the
// lower end of the range; main prints the port that Start returns, not the one requested.
TEST(CenterOptionsTest, ReadsEveryOptionInBothSpellings) {
  const OptionsResult r = ParseCenterOptions(
      {"--rules=r.json", "--secret", "s", "--host", "0.0.0.0", "--port=0", "--db", "c.db", "--closed", "--parent-pid", "42"},
      nullptr);
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.rulesPath, "r.json");
  EXPECT_EQ(r.options.secret, "s");
  EXPECT_EQ(r.options.host, "0.0.0.0");
  EXPECT_EQ(r.options.port, 0);
  EXPECT_EQ(r.options.dbPath, "c.db");
  EXPECT_TRUE(r.options.closed);
  EXPECT_EQ(r.options.parentPid, 42);
}

// Repeated options add to the list in command-line order instead of replacing the earlier value,
// and the two spellings can be mixed. Without the option the list is empty.
TEST(CenterOptionsTest, AllowOriginIsRepeatable) {
  const OptionsResult r = ParseCenterOptions(
      {"--rules", "r", "--secret", "s", "--allow-origin", "http://127.0.0.1:8080",
       "--allow-origin=https://linkfall.example"},
      nullptr);
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.allowOrigins,
            (std::vector<std::string>{"http://127.0.0.1:8080", "https://linkfall.example"}));
  EXPECT_TRUE(ParseCenterOptions({"--rules", "r", "--secret", "s"}, nullptr).options.allowOrigins.empty());
}

TEST(CenterOptionsTest, SecretOptionWinsOverEnvironment) {
  EXPECT_EQ(ParseCenterOptions({"--rules", "r", "--secret", "flag"}, "env").options.secret, "flag");
  EXPECT_EQ(ParseCenterOptions({"--rules", "r"}, "env").options.secret, "env");
  // An empty environment value counts as no secret at all.
  EXPECT_NE(ParseCenterOptions({"--rules", "r"}, "").error, "");
}

// Neither rules nor secret is given, yet error must stay empty: main looks at error before help,
// so an error here would end with exit code 2 and no usage text.
TEST(CenterOptionsTest, HelpNeedsNothingElse) {
  const OptionsResult r = ParseCenterOptions({"--help"}, nullptr);
  EXPECT_EQ(r.error, "");
  EXPECT_TRUE(r.options.help);
  EXPECT_NE(CenterUsage().find("--rules"), std::string::npos);
}

// The name serves as the test's suffix, so it must be unique in the table and made of letters,
// digits and underscores.
struct BadArgsCase {
  const char* name;
  std::vector<std::string> args;
  const char* error;
};

// GoogleTest finds this overload by argument type and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const BadArgsCase& c, std::ostream* os) { *os << c.name; }

class BadOptionsTest : public testing::TestWithParam<BadArgsCase> {};

TEST_P(BadOptionsTest, GiveOneLineNamingTheOption) {
  const BadArgsCase& c = GetParam();
  const OptionsResult r = ParseCenterOptions(c.args, nullptr);
  // The whole message is compared, so rewording an option error means changing its row too.
  EXPECT_EQ(r.error, c.error);
}

// Rows that are not about a missing setting supply both rules and secret, so the expected message
// can come only from the option under test. 65536 and -1 lie just outside the port range. An empty
// secret counts as missing, whereas an empty --db value is reported as needing a value. Process id
// 0 is refused because main takes 0 to mean that no parent was given.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadOptionsTest,
    testing::Values(
        BadArgsCase{"unknown", {"--rules", "r", "--secret", "s", "--verbose"}, "unknown option --verbose"},
        BadArgsCase{"positional", {"--rules", "r", "--secret", "s", "extra"}, "unexpected argument extra"},
        BadArgsCase{"port_word", {"--rules", "r", "--secret", "s", "--port", "http"},
                    "option --port needs a number from 0 to 65535"},
        BadArgsCase{"port_too_big", {"--rules", "r", "--secret", "s", "--port=65536"},
                    "option --port needs a number from 0 to 65535"},
        BadArgsCase{"port_negative", {"--rules", "r", "--secret", "s", "--port", "-1"},
                    "option --port needs a number from 0 to 65535"},
        BadArgsCase{"value_missing", {"--secret", "s", "--rules"}, "option --rules needs a value"},
        BadArgsCase{"flag_with_value", {"--rules", "r", "--secret", "s", "--closed=yes"}, "option --closed takes no value"},
        BadArgsCase{"no_rules", {"--secret", "s"}, "option --rules is required"},
        BadArgsCase{"no_secret", {"--rules", "r"}, "option --secret is required (or set LINKFALL_CENTER_SECRET)"},
        BadArgsCase{"empty_secret", {"--rules", "r", "--secret="}, "option --secret is required (or set LINKFALL_CENTER_SECRET)"},
        BadArgsCase{"origin_with_slash", {"--rules", "r", "--secret", "s", "--allow-origin", "http://a.example/"},
                    "option --allow-origin needs an origin such as http://127.0.0.1:8080"},
        BadArgsCase{"origin_without_scheme", {"--rules", "r", "--secret", "s", "--allow-origin", "127.0.0.1:8080"},
                    "option --allow-origin needs an origin such as http://127.0.0.1:8080"},
        BadArgsCase{"origin_wildcard", {"--rules", "r", "--secret", "s", "--allow-origin=*"},
                    "option --allow-origin needs an origin such as http://127.0.0.1:8080"},
        BadArgsCase{"origin_missing", {"--rules", "r", "--secret", "s", "--allow-origin"},
                    "option --allow-origin needs a value"},
        BadArgsCase{"parent_pid_word", {"--rules", "r", "--secret", "s", "--parent-pid", "me"},
                    "option --parent-pid needs a process id"},
        BadArgsCase{"parent_pid_zero", {"--rules", "r", "--secret", "s", "--parent-pid=0"},
                    "option --parent-pid needs a process id"},
        BadArgsCase{"empty_db", {"--rules", "r", "--secret", "s", "--db", ""}, "option --db needs a value"}),
    [](const testing::TestParamInfo<BadArgsCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace center
