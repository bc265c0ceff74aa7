/*
 * Tests the static helpers of ZavBase, from formatting, comparing and signing to time, logging,
 * HTTP failures and files. The pure functions mostly run through tables of cases that stream the
 * input into the failure message. Other tests change state of the whole process, such as the time
 * zone, the debug flag and the time-outs, and set it back at their end because later tests in the
 * same binary share it. The file tests work in the scratch data folder, and their fixture clears
 * its paths before and after each test.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <filesystem>
#include <string>

#include "ZavServers.h"
#include "ZavTestSupport.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "zav/ZavBase.h"

using ZavNS::ZavBase;

namespace {

// The rows -5 and -99 need the sign handled apart from the whole part: -5 / 100 is 0 in integer
// arithmetic and carries no minus. INT_MIN is there because its magnitude, 2147483648, does not
// fit an int, so negating it as an int would overflow.
TEST(ZavBaseFormat, CentToStringKeepsTwoDigitsAndTheSign) {
    struct Case {
        int cents;
        const char* text;
    };
    const Case cases[] = {
        {1234, "12.34"}, {5, "0.05"},   {0, "0.00"},   {-150, "-1.50"},
        {-5, "-0.05"},   {100, "1.00"}, {-99, "-0.99"}, {2147483647, "21474836.47"},
        {INT_MIN, "-21474836.48"},
    };
    for (const Case& c : cases) EXPECT_EQ(ZavBase::CentToString(c.cents), c.text) << c.cents;
}

// lessThan and moreThan include equality while less and more exclude it: 5 against 5 is true for
// the first pair and false for the second. Names must match exactly, case included, and an unknown
// or empty name gives false even for equal values.
TEST(ZavBaseJudgeOp, EveryOperationAtTheBoundaryAndAround) {
    struct Case {
        const char* op;
        int ori, value;
        bool result;
    };
    const Case cases[] = {
        {"lessThan", 5, 5, true},  {"lessThan", 4, 5, true},  {"lessThan", 6, 5, false},
        {"moreThan", 5, 5, true},  {"moreThan", 6, 5, true},  {"moreThan", 4, 5, false},
        {"less", 5, 5, false},     {"less", 4, 5, true},      {"more", 5, 5, false},
        {"more", 6, 5, true},      {"equal", 5, 5, true},     {"equal", 4, 5, false},
        {"unknown", 5, 5, false},  {"", 5, 5, false},         {"Equal", 5, 5, false},
    };
    for (const Case& c : cases) EXPECT_EQ(ZavBase::JudgeOp(c.ori, c.op, c.value), c.result) << c.op << " " << c.ori;
}

TEST(ZavBaseCheckEmail, AcceptsThePatternsAddressesOnly) {
    struct Case {
        // A std::string rather than a char pointer, because the last case has a NUL byte in the
        // middle. Its length, 18, is passed explicitly; without it the text would end after
        // "user".
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        {"user@example.com", true},
        {"first.last-1_x@mail.example.co", true},
        {"a@b.cd", true},
        {"user@[192.168.0.1]", true},
        {"user@[192.168.0.12]", true},
        {"user@example.museum", false},  // top-level part of at most four letters
        {"user@example", false},
        {"user.example.com", false},
        {"user@@example.com", false},
        {"us er@example.com", false},
        {"user@example.com ", false},
        {"user@example.com\n", false},
        {"", false},
        {"@example.com", false},
        {std::string("user\0x@example.com", 18), false},
    };
    for (const Case& c : cases) EXPECT_EQ(ZavBase::CheckEmail(c.text), c.valid) << c.text;
}

TEST(ZavBaseCheckEmail, AMegabyteOfInputIsAnsweredWithoutBacktracking) {
    // A backtracking matcher takes exponential time (or overflows its stack) on these.
    std::string longValid = std::string(1 << 20, 'a') + "@example.com";
    EXPECT_TRUE(ZavBase::CheckEmail(longValid));
    // The address differs from a valid one only in its last character, so the mismatch shows after
    // the whole megabyte has been consumed, which is where a backtracking matcher would start its
    // retries.
    std::string nearMiss = std::string(1 << 20, 'a') + "@example.com!";
    EXPECT_FALSE(ZavBase::CheckEmail(nearMiss));
    std::string manyDomains;
    // 1 << 18 pieces of three characters make 786432 characters with a dot at every third place,
    // so there are very many ways to split the domain before its end settles the answer.
    for (int i = 0; i < (1 << 18); ++i) manyDomains += "a-.";
    EXPECT_FALSE(ZavBase::CheckEmail("x@" + manyDomains + "1234"));
}

TEST(ZavBaseSign, IsTheMd5OfBodyAndSecretAndFollowsEveryCharacter) {
    EXPECT_EQ(ZavBase::MD5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(ZavBase::MD5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(ZavBase::MD5("\xe4\xb8\xad"), "aed1dfbc31703955e64806b799b67645");  // "中" as UTF-8 bytes
    // The reference server's documented example, so both sides agree on the digest.
    EXPECT_EQ(ZavBase::Sign("{\"a\":1}", "0123456789abcdefgh"), "a12411f5a8859b7dcf701b79be80354d");
    // An empty secret still signs: the digest of the body alone.
    EXPECT_EQ(ZavBase::Sign("{\"a\":1}", ""), ZavBase::MD5("{\"a\":1}"));

    const std::string body = R"({"device_id":"d-1","cash_info":{"amount":1500}})";
    const std::string sign = ZavBase::Sign(body, "0123456789abcdefgh");
    for (size_t i = 0; i < body.size(); ++i) {
        std::string changed = body;
        // Flipping the lowest bit always gives a different character, '{' becoming 'z' for
        // instance, so each pass signs a body that differs in exactly one place.
        changed[i] = char(changed[i] ^ 1);
        EXPECT_NE(ZavBase::Sign(changed, "0123456789abcdefgh"), sign) << "character " << i;
    }
}

TEST(ZavBaseTime, TimestampsAndServerDays) {
    zavtest::UseScratchData();  // the tests run in UTC
    EXPECT_EQ(ZavBase::ToTimestamp(ZavBase::FromTimestamp(1700000000)), 1700000000);
    EXPECT_EQ(ZavBase::ToTimestamp(ZavBase::FromTimestamp(0)), 0);
    struct Case {
        int64_t millis;
        const char* date;  // in UTC, the tests' time zone
    };
    // 1700006400000 is 19676 days of 86400000 ms, hence the first millisecond of a day, and the
    // row before it is the last of the previous day. The last row is the final millisecond of the
    // year 9999 and the upper limit: one millisecond more gives no date, and neither does a
    // negative time.
    const Case cases[] = {
        {0, "1970-01-01"},
        {1700000000000, "2023-11-14"},
        {1700006399999, "2023-11-14"},
        {1700006400000, "2023-11-15"},
        {253402300799999, "9999-12-31"},
    };
    for (const Case& c : cases) EXPECT_EQ(ZavBase::LocalDateOfMillis(c.millis).value_or("none"), c.date) << c.millis;
    EXPECT_FALSE(ZavBase::LocalDateOfMillis(-1));
    EXPECT_FALSE(ZavBase::LocalDateOfMillis(253402300800000));
    EXPECT_FALSE(ZavBase::LocalDateOfMillis(INT64_MAX));
}

TEST(ZavBaseTime, TimeZoneIsSignedWholeHours) {
    zavtest::UseScratchData();
    EXPECT_EQ(ZavBase::GetTimeZone(), "+0");
    ::setenv("TZ", "Asia/Shanghai", 1);
    ::tzset();
    // The tzset() call makes the C library reread TZ; without it the conversion could still use
    // the previous zone.
    std::string east = ZavBase::GetTimeZone();
    ::setenv("TZ", "EST5", 1);
    ::tzset();
    // "EST5" is a POSIX zone string that counts hours west of UTC, so it means -5 and needs no
    // zone database. Asia/Shanghai does need one, which is why its check below depends on the file
    // being there.
    std::string west = ZavBase::GetTimeZone();
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    if (std::filesystem::exists("/usr/share/zoneinfo/Asia/Shanghai")) {
        EXPECT_EQ(east, "+8");
    }
    EXPECT_EQ(west, "-5");
}

TEST(ZavBaseDebugLog, WritesWithPrefixOnlyWhileDebugIsOn) {
    eng::log::Capture capture;
    ZavBase::SetDebug(false);
    ZavBase::Log("quiet line");
    ZavBase::SetDebug(true);
    ZavBase::Log("loud line");
    ZavBase::SetDebug(false);
    // An assertion that ends the test on failure, since the next line indexes the list.
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0], "zav:loud line");
}

TEST(ZavBaseRect, PlacesARectangleAndLeavesOtherObjectsAlone) {
    eng::GameObject& panel = eng::GameObject::Create("Panel");
    auto& rect = panel.AddComponent<eng::RectTransform>();
    ZavBase::SetRect(panel, {12, -30}, {300, 80});
    EXPECT_EQ(rect.AnchoredPosition().x, 12);
    EXPECT_EQ(rect.AnchoredPosition().y, -30);
    EXPECT_EQ(rect.SizeDelta().x, 300);
    EXPECT_EQ(rect.SizeDelta().y, 80);
    // An object without the component must produce a logged error and nothing worse.
    eng::GameObject& plain = eng::GameObject::Create("Plain");
    eng::log::Capture capture;
    ZavBase::SetRect(plain, {1, 1}, {1, 1});
    EXPECT_TRUE(capture.Contains("has no RectTransform", eng::log::Level::Error));
    eng::GameObject::Destroy(panel);
    eng::GameObject::Destroy(plain);
    eng::SceneManager::EndFrame();
}

TEST(ZavBaseHttp, AServerThatKeepsTimingOutIsReportedOnceHoweverLongEachTryTook) {
    zavtest::UseScratchData();
    zavtest::FaultServer server;
    server.NeverAnswer("/timestamp");
    eng::Lifetime owner;
    eng::log::Capture capture;
    // Two time-outs of different length give failure texts that differ in their duration, yet the
    // second must still be recognised as a repeat of the first.
    for (int ms : {150, 450}) {
        ZavBase::SetTimeouts(ms, ms);
        bool failed = false;
        ZavBase::HttpGET(owner.GetGuard(), server.Url() + "/timestamp", {},
                         [&](int64_t, const std::string&) { failed = true; });
        ASSERT_TRUE(zavtest::RunUntil([&] { return failed; })) << ms;
    }
    ZavBase::SetTimeouts(5000, 15000);
    std::vector<std::string> errors, repeats;
    // Lines and levels are parallel lists. A failure logged at Info level counts as a repeat and
    // one at any other level as an error, so two failures must come out as one of each.
    for (size_t i = 0; i < capture.Lines().size(); ++i) {
        if (capture.Lines()[i].find("http request failed") == std::string::npos) continue;
        (capture.Levels()[i] == eng::log::Level::Info ? repeats : errors).push_back(capture.Lines()[i]);
    }
    ASSERT_EQ(errors.size(), 1u) << capture.Lines().back();
    ASSERT_EQ(repeats.size(), 1u) << "the log file still has the repeat";
    EXPECT_NE(errors[0], repeats[0]) << "each line tells how long its try took";
}

class ZavBaseFiles : public ::testing::Test {
protected:
    void SetUp() override {
        zavtest::UseScratchData();
        // remove_all copes with a file, a folder or nothing at all, and the tests below put
        // folders at both of these paths.
        std::filesystem::remove_all(zavtest::DataFile(kName));
        std::filesystem::remove_all(zavtest::DataFile(std::string(kName) + ".tmp"));
    }
    void TearDown() override { SetUp(); }
    static constexpr const char* kName = "zav_file_test.dat";
};

TEST_F(ZavBaseFiles, SaveReplacesTheWholeContentAndLeavesNoTemporaryFile) {
    ASSERT_TRUE(ZavBase::SaveFile(kName, "a much longer first content"));
    // The second content is shorter, so a save that wrote over the old bytes without cutting the
    // file would leave a visible tail.
    ASSERT_TRUE(ZavBase::SaveFile(kName, "short"));
    EXPECT_EQ(ZavBase::LoadFile(kName).value_or("none"), "short");
    EXPECT_FALSE(std::filesystem::exists(zavtest::DataFile(std::string(kName) + ".tmp")));
}

TEST_F(ZavBaseFiles, AFailedSaveKeepsTheOldFile) {
    ASSERT_TRUE(ZavBase::SaveFile(kName, "old"));
    // A directory where the temporary file would go makes the write fail before the rename.
    std::filesystem::create_directory(zavtest::DataFile(std::string(kName) + ".tmp"));
    eng::log::Capture capture;
    EXPECT_FALSE(ZavBase::SaveFile(kName, "new"));
    EXPECT_TRUE(capture.Contains("save file to " + std::string(kName) + "catch exception"));
    EXPECT_EQ(ZavBase::LoadFile(kName).value_or("none"), "old");
}

TEST_F(ZavBaseFiles, MissingOrUnreadableFilesAreNone) {
    EXPECT_FALSE(ZavBase::LoadFile(kName));
    std::filesystem::create_directory(zavtest::DataFile(kName));
    {
        eng::log::Capture capture;
        EXPECT_FALSE(ZavBase::LoadFile(kName));
        EXPECT_TRUE(capture.Contains("read file with " + std::string(kName) + "catch exception"));
    }
    // The folder has to go before a regular file can be written under the same name.
    std::filesystem::remove(zavtest::DataFile(kName));
    // The limit is 256 KiB inclusive: 262145 bytes load as nothing, while 262144 bytes load whole.
    ScratchDir::WriteBytes(zavtest::DataFile(kName), std::string(256 * 1024 + 1, 'x'));
    EXPECT_FALSE(ZavBase::LoadFile(kName));
    ScratchDir::WriteBytes(zavtest::DataFile(kName), std::string(256 * 1024, 'x'));
    EXPECT_EQ(ZavBase::LoadFile(kName).value_or("").size(), 256u * 1024u);
}

}  // namespace
