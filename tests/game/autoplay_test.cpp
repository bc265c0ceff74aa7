/*
 * Checks the search for the best chain on a board and the automatic play built on the command
 * line's --autoplay option. The finder tests boot the game in the fixture, lay out a board and
 * search its stage directly. The run tests start the program with arguments instead and judge it
 * by its exit status, its error output and the state it dumps. A fixed seed and a fixed frame step
 * make those runs repeatable.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "PipelineKit.h"
#include "boot/ChainFinder.h"
#include "engine/format/Json.h"
#include "spine_Fixture.h"
#include "stage/IStage.h"
#include "stage/IStageMatrix.h"
#include "engine/core/Concat.h"

using game_test::Board;
using game_test::PipelineTest;

namespace {

class ChainFinderTest : public PipelineTest {
protected:
    std::vector<eng::Int2> Find(long budget = game::ChainFinder::DefaultBudget) {
        // The finder needs the stage's matrix side; the cast to a reference throws if the
        // registered stage lacks it, so a game must be booted first.
        auto& matrix = dynamic_cast<game::IStageMatrix&>(Get<game::IStage>());
        return game::ChainFinder(budget).Find(matrix);
    }
    // Every step of the chain obeys the link rule and no cell repeats.
    void ExpectDraggable(const std::vector<eng::Int2>& chain) {
        // An empty chain or a single cell passes without a check, so callers also compare the
        // length.
        auto& matrix = dynamic_cast<game::IStageMatrix&>(Get<game::IStage>());
        for (size_t i = 1; i < chain.size(); ++i) EXPECT_TRUE(matrix.CanConnect(chain[i - 1], chain[i])) << i;
        for (size_t i = 0; i < chain.size(); ++i)
            for (size_t k = i + 1; k < chain.size(); ++k) EXPECT_NE(chain[i], chain[k]);
    }
};

// Each option and its value are separate arguments, and the test's own come last. The data folder
// is passed in so that a run never touches a player's real save.
std::vector<std::string> Args(const std::filesystem::path& data, std::vector<std::string> extra) {
    std::vector<std::string> args{"--headless", "--no-render", "--verbose", "--fixed-dt", "16", "--seed", "7",
                                  "--data-dir", data.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

}  // namespace

TEST_F(ChainFinderTest, TheLongestChainWinsThenTheHigherValueThenTheEarlierStart) {
    struct Case {
        const char* name;
        Board board;
        size_t length;
        int lastValue;
        eng::Int2 first;
    };
    // The last case sets four cells but expects five: the quiet board already has a 3 at (0, 1).
    // The chain runs (0, 0), (0, 1), the reward ball at (1, 0), then the 5s at (2, 0) and (3, 0).
    const Case cases[] = {
        {"three 1s beat two 5s", Quiet({{0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {3, 4, 5}, {4, 4, 5}}), 3, 1, {0, 0}},
        {"equal length: the higher value", Quiet({{0, 0, 2}, {1, 0, 2}, {3, 4, 5}, {4, 4, 5}}), 2, 5, {3, 4}},
        {"equal in all: the first start in scan order", Quiet({{0, 0, 5}, {1, 0, 5}, {3, 4, 5}, {4, 4, 5}}), 2, 5,
         {0, 0}},
        {"a reward ball bridges two values", Quiet({{0, 0, 3}, {1, 0, 3, 2}, {2, 0, 5}, {3, 0, 5}}), 5, 5, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Boot({.board = c.board});
        std::vector<eng::Int2> chain = Find();
        // Stops the test on a wrong length, since front and back below are undefined on an empty
        // chain.
        ASSERT_EQ(chain.size(), c.length);
        EXPECT_EQ(chain.front(), c.first);
        EXPECT_EQ(Value(chain.back().x, chain.back().y), c.lastValue);
        ExpectDraggable(chain);
        Shutdown();
    }
}

TEST_F(ChainFinderTest, ABoardOfOneValueIsChainedWholeWithinTheBudget) {
    Boot({.board = Board::Parse("3 3 3 3 3 / 3 3 3 3 3 / 3 3 3 3 3 / 3 3 3 3 3 / 3 3 3 3 3")});
    std::vector<eng::Int2> chain = Find();
    EXPECT_EQ(chain.size(), 25u);
    ExpectDraggable(chain);
    // The board was not dealt again in between, so this also shows that a search leaves it as it
    // was.
    EXPECT_EQ(Find(), chain) << "the same board gives the same chain";
}

TEST_F(ChainFinderTest, NoPairNoChain) {
    // Row 0 reads 1 2 1 2 1 and row 1 reads 3 4 3 4 3, so equal values are always two cells apart
    // and nothing links.
    Boot({.board = Quiet()});
    EXPECT_TRUE(Find().empty());
}

TEST(AutoplayRun, ThreeHundredMovesLeaveAFullBoardFurtherOnAndAreRepeatable) {
    linkfall_test::TempDir scratch;
    eng::Json dumps[2];
    for (int run = 0; run < 2; ++run) {
        // A folder for each run, or the second would carry on from the save of the first and the
        // dumps could not be compared.
        std::filesystem::path data = scratch / ("data" + std::to_string(run));
        std::filesystem::path dump = scratch / eng::Concat("d", std::to_string(run), ".json");
        auto result = linkfall_test::RunLinkfall(Args(data, {"--autoplay", "300", "--dump", dump.string()}), scratch.Path());
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.err.find("autoplay: done after 300 of 300 moves"), std::string::npos) << result.err;
        dumps[run] = eng::Json::parse(spine_test::ReadBytes(dump));
    }
    const eng::Json& d = dumps[0];
    std::vector<int> values = d["board"]["values"].get<std::vector<int>>();
    EXPECT_EQ(values.size(), 25u);
    EXPECT_EQ(std::count(values.begin(), values.end(), 0), 0);
    // Either sign of progress will do, so a run that ends just after a level-up with its step
    // count at 0 passes too.
    EXPECT_TRUE(d["level"]["Level"].get<int>() > 1 || d["level"]["LevelStep"].get<int>() > 0);
    EXPECT_GT(d["level"]["Score"].get<double>(), 0);
    // The run must end at rest, with the board open and no command left waiting.
    EXPECT_FALSE(d["locked"].get<bool>());
    EXPECT_EQ(d["queued"].get<int>(), 0);
    EXPECT_EQ(dumps[1]["board"], d["board"]) << "same seed, same game";
    EXPECT_EQ(dumps[1]["level"], d["level"]);
}

TEST(AutoplayRun, TheScriptRunsFirst) {
    linkfall_test::TempDir scratch;
    std::filesystem::path script = scratch / "s.txt";
    spine_test::WriteBytes(script, "wait 200\nlog the script ran\n");
    auto result = linkfall_test::RunLinkfall(
        Args(scratch / "data", {"--script", script.string(), "--autoplay", "3"}), scratch.Path());
    ASSERT_EQ(result.status, 0) << result.err;
    size_t scripted = result.err.find("the script ran");
    size_t done = result.err.find("autoplay: done after 3 of 3 moves");
    ASSERT_NE(scripted, std::string::npos) << result.err;
    // Both texts must be found before their places are compared: npos is the largest size_t, so a
    // missing summary would pass the comparison below.
    ASSERT_NE(done, std::string::npos) << result.err;
    EXPECT_LT(scripted, done);
}

TEST(AutoplayRun, ABadMoveCountIsRefused) {
    linkfall_test::TempDir scratch;
    // Two whole numbers below 1 and two texts that are not whole numbers; each must end with
    // status 2 and a message naming the option.
    for (const char* bad : {"0", "-3", "many", "1.5"}) {
        auto result = linkfall_test::RunLinkfall(Args(scratch / "data", {"--autoplay", bad}), scratch.Path());
        EXPECT_EQ(result.status, 2) << bad;
        EXPECT_NE(result.err.find("--autoplay"), std::string::npos) << result.err;
    }
}

TEST(AutoplayRun, ADeadBoardIsShuffledWithAFreeUseAndOtherwiseEndsEarly) {
    // No two neighbours match: each 2 x 2 block holds 1 to 4.
    eng::Json values = eng::Json::array();
    // The same pattern as Quiet, which is a protected member of the fixture and out of reach of a
    // plain TEST. For i = 6, cell (1, 1), it gives 1 + 1 + 2 = 4.
    for (int i = 0; i < 25; ++i) values.push_back(1 + (i % 5) % 2 + 2 * ((i / 5) % 2));
    struct Case {
        int freeShuffles;
        const char* line;
    };
    // One free shuffle is enough to get all four moves played; with none the run stops before its
    // first move.
    for (Case c : {Case{1, "autoplay: done after 4 of 4 moves"},
                   Case{0, "autoplay: stopped early: no chain on the board and no free shuffle or filter after 0 of 4 moves"}}) {
        SCOPED_TRACE(c.freeShuffles);
        linkfall_test::TempDir scratch;
        std::filesystem::path save = scratch / "save.json";
        eng::Json start{{"LevelData", {{"Data", values}}}, {"GlobalData", {{"PropShuffleNum", c.freeShuffles}}}};
        spine_test::WriteBytes(save, start.dump());
        auto result = linkfall_test::RunLinkfall(
            Args(scratch / "data", {"--import-save", save.string(), "--autoplay", "4"}), scratch.Path());
        // Running out of moves is a normal end, not an error, so both cases exit with 0.
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.err.find(c.line), std::string::npos) << result.err;
    }
}

TEST(AutoplayRun, TheSummaryShowsAScorePastEveryIntegersRange) {
    linkfall_test::TempDir scratch;
    std::filesystem::path save = scratch / "save.json";
    // 1e30 is far above the 64-bit limit of about 1.8e19. Doubles of that size lie about 1.4e14
    // apart, so the points of one ordinary move do not show in the printed score.
    spine_test::WriteBytes(save, R"({"LevelData": {"Score": 1e30}})");
    auto result = linkfall_test::RunLinkfall(
        Args(scratch / "data", {"--import-save", save.string(), "--autoplay", "1"}), scratch.Path());
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find(", score 1e+30)"), std::string::npos) << result.err;
}
