/*
 * Exercises the settings store through a real file: the fixture writes JSON text to a scratch
 * directory and loads it, and the tests then read values back by dotted path. The store is shared
 * by the whole process, so it is cleared on both sides of each test. Getters answer a bad lookup
 * with the caller's default, while a bad file makes Load throw.
 */
#include "engine/core/Settings.h"

#include <gtest/gtest.h>

#include "engine/ScratchDir.h"
#include "engine/core/Log.h"

using eng::SettingsError;
namespace Settings = eng::Settings;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { Settings::Clear(); }
    void TearDown() override { Settings::Clear(); }
    void Load(const std::string& text) {
        auto file = _dir / "settings.json";
        ScratchDir::WriteBytes(file, text);
        Settings::Load(file);
    }
    ScratchDir _dir;
};

}  // namespace

TEST_F(SettingsTest, DottedKeysReachIntoObjects) {
    Load(R"({"center":{"base_url":"http://127.0.0.1:8080","retries":3,"ratio":0.5,"debug":true},
             "top":"level"})");
    EXPECT_TRUE(Settings::Has("center.base_url"));
    EXPECT_TRUE(Settings::Has("center"));
    // The path runs on through a string, which has no members: the answer is false, not an error.
    EXPECT_FALSE(Settings::Has("center.base_url.more"));
    EXPECT_EQ(Settings::GetString("center.base_url"), "http://127.0.0.1:8080");
    EXPECT_EQ(Settings::GetInt("center.retries"), 3);
    EXPECT_EQ(Settings::GetDouble("center.ratio"), 0.5);
    // A whole number may be read as a double, though a fraction or a text is not turned into other
    // types below.
    EXPECT_EQ(Settings::GetDouble("center.retries"), 3.0);
    EXPECT_TRUE(Settings::GetBool("center.debug"));
    EXPECT_EQ(Settings::GetString("top"), "level");
    EXPECT_EQ(Settings::GetString("center.absent", "fallback"), "fallback");
    EXPECT_EQ(Settings::GetInt("nowhere.at.all", 9), 9);
}

TEST_F(SettingsTest, WrongTypesGiveTheDefaultWithAWarning) {
    Load(R"({"center":{"base_url":42,"retries":"3","big":4294967296,"debug":1}})");
    // Made after Load, so that it holds just what the getters log.
    eng::log::Capture capture;
    EXPECT_EQ(Settings::GetString("center.base_url", "d"), "d");
    EXPECT_EQ(Settings::GetInt("center.retries", 1), 1);
    // 4294967296 is 2^32, which cut to 32 bits would give 0; the default of 1 tells the two apart.
    EXPECT_EQ(Settings::GetInt("center.big", 1), 1) << "out of int range must not wrap";
    EXPECT_FALSE(Settings::GetBool("center.debug", false));
    EXPECT_TRUE(capture.Contains("center.base_url"));
    EXPECT_TRUE(capture.Contains("center.big"));
}

TEST_F(SettingsTest, UnusableFilesThrowAndKeepTheOldSettings) {
    Load(R"({"center":{"base_url":"kept"}})");
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"bad syntax", R"({"center":)"},
        {"not an object", "[1,2]"},
        {"a bare text", "\"center\""},
        {"empty", ""},
        {"too deep", std::string(200, '[') + std::string(200, ']')},
    };
    // The 200 brackets are balanced, so that text must be refused for its depth or its kind, not
    // for its syntax.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = _dir / "bad.json";
        ScratchDir::WriteBytes(file, c.text);
        try {
            Settings::Load(file);
            ADD_FAILURE() << "loaded";
        } catch (const SettingsError& e) {
            EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
        }
        // Checked after each case, so that a load which clears the store before it fails shows
        // under its own name.
        EXPECT_EQ(Settings::GetString("center.base_url"), "kept");
    }
    EXPECT_THROW(Settings::Load(_dir / "missing.json"), SettingsError);
}

TEST_F(SettingsTest, UnknownKeysAreReported) {
    Settings::Known("sample.base_url");
    Settings::Known("samplekit");  // a whole object, read by its owner
    Load(R"({"sample":{"base_url":"x","typo_url":"y","deeper":{"z":1}},
             "samplekit":{"anything":{"goes":true}},
             "stray":1})");
    std::vector<std::string> unknown = Settings::UnknownKeys();
    std::sort(unknown.begin(), unknown.end());
    // "sample" is not listed, as a known key lies beneath it. "sample.deeper" is listed once,
    // without its "z", and "samplekit" covers whatever it holds.
    EXPECT_EQ(unknown, (std::vector<std::string>{"sample.deeper", "sample.typo_url", "stray"}));

    eng::log::Capture capture;
    Settings::WarnUnknown();
    EXPECT_TRUE(capture.Contains("sample.typo_url"));
    EXPECT_TRUE(capture.Contains("stray"));
    EXPECT_FALSE(capture.Contains("samplekit"));
}
