// The whole game with the kit and its test SDKs, driven by a script: a prop button with no free
// use and an advert loaded shows the test advert; watching it to the end applies the prop,
// closing it early applies nothing.
#include <gtest/gtest.h>

#include <fstream>

#include "plinth/PlinthKit.h"
#include "engine/RunLinkfall.h"

namespace plinth_test {
namespace {

using linkfall_test::RunLinkfall;
using linkfall_test::TempDir;

class InGameTest : public ::testing::Test {
protected:
    // Runs the game headless with `script`; returns the dumps it wrote, by name.
    eng::Json Play(const std::string& script, const std::vector<std::string>& dumps) {
        std::ofstream(_dir / "settings.json")
            << R"({"ads": {"load_ms": 500, "reward_seconds": 2}, "analytics": {"url": ")" + sink.Url() + R"("}})";
        std::string text = script;
        for (const std::string& name : dumps) {
            std::string marker = "dump " + name;
            size_t at = text.find(marker);
            if (at != std::string::npos) text.replace(at, marker.size(), "dump " + (_dir / (name + ".json")).string());
        }
        std::ofstream(_dir / "script.txt") << text;
        auto result = RunLinkfall({"--headless", "--no-render", "--data-dir", (_dir / "data").string(), "--assets",
                                   LINKFALL_TEST_ASSETS, "--fixed-dt", "16", "--seed", "7", "--settings",
                                   (_dir / "settings.json").string(), "--script", (_dir / "script.txt").string()},
                                  _dir.Path());
        EXPECT_EQ(result.status, 0) << result.err;
        eng::Json out = eng::Json::object();
        for (const std::string& name : dumps) {
            auto dump = eng::ParseJson(linkfall_test::ReadAll(_dir / (name + ".json")));
            EXPECT_TRUE(dump) << name;
            out[name] = dump ? *dump : eng::Json();
        }
        return out;
    }
    static int Multiple(const eng::Json& dump) { return dump["level"].value("Multiple", -1); }

    TempDir _dir;
    TrackSink sink;
};

constexpr const char* Watched = R"(
wait 1500
dump before
click GameUI/MultipleBtn
frames 3
dump shown
wait 2500
click TestAd/CloseBtn
frames 5
dump after
)";

TEST_F(InGameTest, WatchingTheTestAdvertToTheEndAppliesTheProp) {
    eng::Json d = Play(Watched, {"before", "shown", "after"});
    EXPECT_EQ(d["before"]["ads"]["reward"], "SUCCESS");
    EXPECT_EQ(d["before"]["global"]["PropMultipleNum"], 0) << "no free use";
    EXPECT_EQ(Multiple(d["before"]), 1);
    EXPECT_EQ(d["shown"]["ads"]["playing"], true);
    EXPECT_EQ(d["shown"]["screens"]["TipUI"], false);
    EXPECT_EQ(Multiple(d["shown"]), 1) << "nothing before the advert ends";
    EXPECT_EQ(Multiple(d["after"]), 2);
    EXPECT_EQ(d["after"]["ads"]["playing"], false);

    // The run's analytics reached the track endpoint, numbered from its start.
    auto batches = sink.Batches();
    ASSERT_FALSE(batches.empty());
    ASSERT_GE(batches[0].size(), 2u);
    EXPECT_EQ(batches[0][0].value("ev", ""), "game_start");
    EXPECT_EQ(batches[0][0].value("logIndex", ""), "0");
    EXPECT_EQ(batches[0][0].value("gameName", ""), "Linkfall");
    EXPECT_EQ(batches[0][1].value("ev", ""), "heartbeat");
    EXPECT_EQ(batches[0][1].value("logIndex", ""), "1");
}

constexpr const char* ClosedEarly = R"(
wait 1500
click GameUI/MultipleBtn
frames 3
wait 500
click TestAd/CloseBtn
frames 5
dump after
wait 3000
dump later
)";

TEST_F(InGameTest, ClosingTheTestAdvertEarlyAppliesNothing) {
    eng::Json d = Play(ClosedEarly, {"after", "later"});
    EXPECT_EQ(Multiple(d["after"]), 1);
    EXPECT_EQ(Multiple(d["later"]), 1);
    EXPECT_EQ(d["after"]["ads"]["playing"], false);
    EXPECT_EQ(d["after"]["screens"]["TipUI"], false);
    EXPECT_EQ(d["later"]["ads"]["reward"], "SUCCESS") << "the next advert was loaded";
}

}  // namespace
}  // namespace plinth_test
