/*
 * Checks command-line parsing at two levels. The first tests call the parser in this process and
 * look at the options it fills in, the errors it returns and the strict number readers beneath it.
 * The later ones start the real program through RunLinkfall in a temporary folder and judge it by
 * exit status and output, which also covers errors found only after parsing, such as unreadable
 * settings or scripts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "engine/runner/Options.h"
#include "engine/RunLinkfall.h"

namespace {

using namespace linkfall_test;

// Puts a program name in front, as main would receive it, and returns the error text, or nothing
// on success. The pointers in argv lead into args, which is held by value and so outlives the call
// to Parse.
std::optional<std::string> ParseArgs(const eng::OptionParser& parser, std::vector<std::string> args,
                                     eng::Options& out) {
    std::vector<const char*> argv{"linkfall"};
    for (auto& a : args) argv.push_back(a.c_str());
    return parser.Parse(int(argv.size()), argv.data(), out);
}

TEST(Options, DefaultsWithoutArguments) {
    eng::Options o;
    o.headless = true;  // must be reset by a parse
    ASSERT_FALSE(ParseArgs(eng::OptionParser(), {}, o));
    EXPECT_EQ(o.screenWidth, 540);
    EXPECT_EQ(o.screenHeight, 960);
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.fixedDtMs, 0);
    EXPECT_FALSE(o.seed);
    EXPECT_FALSE(o.frames);
    EXPECT_TRUE(o.script.empty());
}

TEST(Options, EveryOptionIsRead) {
    eng::Options o;
    // Both spellings of a value are used here, "--assets=a" and "--data-dir" followed by "d".
    auto error = ParseArgs(eng::OptionParser(),
                           {"--data-dir", "d", "--assets=a", "--screen", "1080x2340", "--headless", "--no-render",
                            "--fixed-dt", "16.5", "--seed", "18446744073709551615", "--script", "s.txt", "--dump",
                            "out.json", "--screenshot", "shot.png", "--frames", "60", "--settings", "set.json"},
                           o);
    ASSERT_FALSE(error) << *error;
    EXPECT_EQ(o.dataDir, "d");
    EXPECT_EQ(o.assetsDir, "a");
    EXPECT_EQ(o.screenWidth, 1080);
    EXPECT_EQ(o.screenHeight, 2340);
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.noRender);
    EXPECT_DOUBLE_EQ(o.fixedDtMs, 16.5);
    // The largest 64-bit value shows that the seed is not read through a signed integer or a
    // double, either of which would lose it.
    EXPECT_EQ(o.seed, UINT64_MAX);
    EXPECT_EQ(o.script, "s.txt");
    EXPECT_EQ(o.dump, "out.json");
    EXPECT_EQ(o.screenshot, "shot.png");
    EXPECT_EQ(o.frames, 60u);
    EXPECT_EQ(o.settings, "set.json");
}

TEST(Options, ExtraOptionsOfTheGame) {
    eng::OptionParser parser;
    // Starts outside the accepted range of 0 to 1000000, so 25 can only come from the callback.
    int64_t autoplay = -1;
    bool flag = false;
    // The callback returns an error text to reject a value and nothing to accept it. It captures
    // locals by reference, so the parser must not be used after they are gone.
    parser.Add({"--autoplay", "N", "moves", [&](std::string_view v) -> std::optional<std::string> {
                    auto n = eng::ParseInteger(v, 0, 1000000);
                    if (!n) return "expected a count of moves";
                    autoplay = *n;
                    return std::nullopt;
                }});
    // An empty value name makes this a plain switch, which takes no argument: the "--headless"
    // after it is still read as an option.
    parser.Add({"--flag", "", "a flag", [&](std::string_view) -> std::optional<std::string> {
                    flag = true;
                    return std::nullopt;
                }});
    eng::Options o;
    ASSERT_FALSE(ParseArgs(parser, {"--autoplay", "25", "--flag", "--headless"}, o));
    EXPECT_EQ(autoplay, 25);
    EXPECT_TRUE(flag);
    EXPECT_TRUE(o.headless);

    auto error = ParseArgs(parser, {"--autoplay", "many"}, o);
    ASSERT_TRUE(error);
    // The callback's own text names neither the option nor the value, so the parser has to add
    // both.
    EXPECT_NE(error->find("--autoplay"), std::string::npos) << *error;
    EXPECT_NE(error->find("many"), std::string::npos) << *error;
    EXPECT_NE(parser.Usage().find("--autoplay N"), std::string::npos);

    // A name can be registered once only, and the built-in options count as taken. A clash is a
    // programming error and throws instead of returning a text.
    EXPECT_THROW(parser.Add({"--autoplay", "N", "again", [](std::string_view) { return std::nullopt; }}),
                 std::logic_error);
    EXPECT_THROW(parser.Add({"--seed", "N", "clash", [](std::string_view) { return std::nullopt; }}),
                 std::logic_error);
}

TEST(Options, LastRepeatWins) {
    eng::Options o;
    ASSERT_FALSE(ParseArgs(eng::OptionParser(), {"--frames", "5", "--frames", "7"}, o));
    EXPECT_EQ(o.frames, 7u);
}

TEST(Options, NumberReadersAreStrict) {
    EXPECT_EQ(eng::ParseInteger("42", 0, 100), 42);
    EXPECT_EQ(eng::ParseInteger("+42", 0, 100), 42);
    EXPECT_FALSE(eng::ParseInteger("42x", 0, 100));
    EXPECT_FALSE(eng::ParseInteger(" 42", 0, 100));
    EXPECT_FALSE(eng::ParseInteger("101", 0, 100));
    // Too long for 64 bits: it must be refused, not wrapped or cut to the largest value.
    EXPECT_FALSE(eng::ParseInteger("99999999999999999999", 0, INT64_MAX));
    // strtoull would accept this and wrap it to the largest value, so the sign has to be refused.
    EXPECT_FALSE(eng::ParseUnsigned("-1"));
    // This is 2^64, one more than the largest value that fits.
    EXPECT_FALSE(eng::ParseUnsigned("18446744073709551616"));
    EXPECT_EQ(eng::ParseNumber("16.667", 0, 100), 16.667);
    EXPECT_FALSE(eng::ParseNumber("inf", 0, 1e300));
    EXPECT_FALSE(eng::ParseNumber("nan", 0, 1e300));
    // 1000 is within the range, so it is the exponent notation that is refused.
    EXPECT_FALSE(eng::ParseNumber("1e3", 0, 1e300));
}

// Every bad command line ends the real program with status 2 and one line on standard error that
// names the offending option (and the value, when there is one).
struct BadCase {
    std::vector<std::string> args;
    // Each of these must appear somewhere in the error output. A value of 0 is looked for with its
    // quotes, since a bare 0 could match some other number.
    std::vector<std::string> mentions;
};

TEST(Options, BadCommandLinesExitWithTwoAndOneLine) {
    TempDir dir;
    const std::string badSettings = (dir / "bad-settings.json").string();
    const std::string listSettings = (dir / "list-settings.json").string();
    const std::string badScript = (dir / "bad-script.txt").string();
    // The JSON stops in the middle of an object, so it cannot be parsed at all.
    std::ofstream(badSettings) << "{\"center\": {\"base_url\": ";
    // This one is valid JSON, but a list where settings need an object.
    std::ofstream(listSettings) << "[1, 2]";
    std::ofstream(badScript) << "# fine\nframes 2\njump 3\n";
    const std::vector<BadCase> cases = {
        {{"--bogus"}, {"--bogus"}},
        {{"--bogus=1"}, {"--bogus"}},
        {{"stray"}, {"stray"}},
        {{"-h"}, {"-h"}},
        {{"--screen"}, {"--screen", "WxH"}},
        {{"--screen", "540"}, {"--screen", "540"}},
        {{"--screen", "0x960"}, {"--screen", "0x960"}},
        {{"--screen", "540x-1"}, {"--screen", "540x-1"}},
        {{"--screen", "540x960x3"}, {"--screen", "540x960x3"}},
        {{"--screen", "99999x99999"}, {"--screen", "99999x99999"}},
        {{"--fixed-dt", "0"}, {"--fixed-dt", "'0'"}},
        {{"--fixed-dt", "-16"}, {"--fixed-dt", "-16"}},
        {{"--fixed-dt", "fast"}, {"--fixed-dt", "fast"}},
        {{"--fixed-dt", "nan"}, {"--fixed-dt", "nan"}},
        {{"--seed", "-1"}, {"--seed", "-1"}},
        {{"--seed", "12ab"}, {"--seed", "12ab"}},
        {{"--seed", "18446744073709551616"}, {"--seed", "18446744073709551616"}},
        {{"--frames", "0"}, {"--frames", "'0'"}},
        {{"--frames", "1.5"}, {"--frames", "1.5"}},
        {{"--frames"}, {"--frames", "N"}},
        {{"--headless=yes"}, {"--headless"}},
        {{"--no-render"}, {"--no-render", "--headless"}},
        {{"--script", ""}, {"--script"}},
        {{"--headless", "--frames", "1", "--settings", "/nonexistent/settings.json"}, {"/nonexistent/settings.json"}},
        {{"--headless", "--frames", "1", "--script", "/nonexistent/script.txt"}, {"/nonexistent/script.txt"}},
        {{"--headless", "--frames", "1", "--settings", badSettings}, {badSettings}},
        {{"--headless", "--frames", "1", "--settings", listSettings}, {listSettings}},
        {{"--headless", "--frames", "1", "--script", badScript}, {badScript, "line 3", "jump"}},
        {{"--headless", "--frames", "1", "--script", "/dev/zero"}, {"/dev/zero"}},
        {{"--headless", "--frames", "1", "--script", dir.Path().string()}, {"folder"}},
        {{"--headless", "--frames", "1", "--assets", "/nonexistent/assets"}, {"--assets", "/nonexistent/assets"}},
        {{"--headless", "--frames", "1", "--data-dir", "/proc/linkfall"}, {"--data-dir", "/proc/linkfall"}},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (auto& a : c.args) joined += a + " ";
        std::vector<std::string> args = c.args;
        // A data folder of the test's own goes first, so that no run touches the user's. The case
        // that passes its own --data-dir relies on the later one winning.
        args.insert(args.begin(), {"--data-dir", (dir / "data").string()});
        RunResult r = RunLinkfall(args, dir.Path());
        EXPECT_EQ(r.status, 2) << joined << "\n" << r.err;
        // One newline means one line: a usage text or a second message after the error would fail
        // here.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << joined << "\n" << r.err;
        for (auto& m : c.mentions) EXPECT_NE(r.err.find(m), std::string::npos) << joined << "\n" << r.err;
    }
}

TEST(Options, HelpListsEveryOptionAndExitsZero) {
    TempDir dir;
    RunResult r = RunLinkfall({"--help"}, dir.Path());
    EXPECT_EQ(r.status, 0);
    // The value names are part of the expected text, so renaming one in the usage breaks this
    // test.
    for (const char* name : {"--data-dir DIR", "--assets DIR", "--screen WxH", "--headless", "--no-render",
                             "--fixed-dt MS", "--seed N", "--script FILE", "--dump FILE", "--screenshot FILE",
                             "--frames N", "--settings FILE", "--help"})
        EXPECT_NE(r.out.find(name), std::string::npos) << name;
}

}  // namespace
