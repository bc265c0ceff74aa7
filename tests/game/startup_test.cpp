#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "engine/format/Json.h"
#include "spine_Fixture.h"

namespace fs = std::filesystem;
using linkfall_test::RunLinkfall;

namespace {

std::string Save(const std::string& level, const std::string& global = "{}") {
    return R"({"LevelData": )" + level + R"(, "GlobalData": )" + global + "}";
}

class StartupTest : public spine_test::DataDirTest {
protected:
    std::vector<std::string> Args(std::vector<std::string> extra) const {
        std::vector<std::string> args{"--headless", "--no-render", "--fixed-dt", "16", "--seed", "3", "--data-dir",
                                      _dir.Path().string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
    linkfall_test::RunResult Run(std::vector<std::string> extra) { return RunLinkfall(Args(std::move(extra)), Scratch()); }
    fs::path Scratch() const { return _scratch.Path(); }
    fs::path Write(const std::string& name, const std::string& text) {
        fs::path file = _scratch.Path() / name;
        spine_test::WriteBytes(file, text);
        return file;
    }
    eng::Json Export() {
        fs::path out = _scratch.Path() / "export.json";
        auto run = Run({"--export-save", out.string()});
        EXPECT_EQ(run.status, 0) << run.err;
        return eng::Json::parse(spine_test::ReadBytes(out));
    }

    linkfall_test::TempDir _scratch;
};

size_t Find(const std::string& log, const std::string& line, size_t from = 0) {
    size_t at = log.find(line, from);
    EXPECT_NE(at, std::string::npos) << "no \"" << line << "\" in the log:\n" << log;
    return at;
}

}  // namespace

TEST_F(StartupTest, StartUpRunsInItsFixedOrder) {
    auto run = Run({"--frames", "30"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string& log = run.err;
    size_t bound = Find(log, "GameManager: bound the services");
    size_t built = Find(log, "GameManager: built ", bound);
    size_t preloaded = Find(log, "GameManager: preloaded 5 pools", built);
    size_t board = Find(log, "GameManager: board built", preloaded);
    size_t screen = Find(log, "GameManager: game screen loaded", board);
    size_t started = Find(log, "GameManager: GameStart", screen);
    Find(log, "GameManager: screens loaded", started);
    EXPECT_LT(Find(log, "SceneLoad 0"), bound);

    // Builds follow the table's order (dependencies first): the ads bridge, the reward bridge, the
    // global state, the level, then the theme.
    std::string list = log.substr(built, log.find('\n', built) - built);
    size_t last = 0;
    for (const char* name : {"GameADController", "GameZavController", "GlobalController", "LevelController",
                             "ThemeController"}) {
        size_t at = list.find(name);
        ASSERT_NE(at, std::string::npos) << name << " not built: " << list;
        EXPECT_GT(at, last) << name << " out of order: " << list;
        last = at;
    }
}

TEST_F(StartupTest, FirstRunMakesTheDefaultsAndLaterRunsKeepEveryField) {
    ASSERT_EQ(Run({"--frames", "20"}).status, 0);
    ASSERT_TRUE(fs::exists(DbPath()));
    eng::Json first = Export();
    EXPECT_EQ(first["LevelData"]["Level"], 1);
    EXPECT_EQ(first["GlobalData"]["Dark"], true);

    const std::string full = Save(
        R"({"Level": 57, "LevelStep": 38, "Score": 99.5, "MinValue": 3, "MaxValue": 9, "Multiple": 6,
            "ShufflePropCount": 1, "FilterPropCount": 2, "DoublePropCount": 3, "MultiplePropCount": 4})",
        R"({"Mute": true, "Dark": false, "FirstEntry": false, "MaxValue": 17, "ZeroDay": 1700000000,
            "Progress1": true, "Progress3": true, "PropDoubleNum": 1, "PropShuffleNum": 2, "PropFilterNum": 3,
            "PropMultipleNum": 4, "NonePPStep": 3})");
    ASSERT_EQ(Run({"--import-save", Write("full.json", full).string(), "--frames", "20"}).status, 0);
    ASSERT_EQ(Run({"--frames", "20"}).status, 0);
    eng::Json again = Export();
    eng::Json expected = eng::Json::parse(full);
    for (auto& [record, fields] : expected.items())
        for (auto& [name, value] : fields.items())
            EXPECT_EQ(again[record][name], value) << record << "." << name;
}

TEST_F(StartupTest, ADamagedDatabaseIsKeptBesideAFreshOne) {
    std::string noise(20000, '\0');
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919u + 13u) % 251u);
    spine_test::WriteBytes(DbPath(), noise);
    auto run = Run({"--frames", "20", "--dump", (Scratch() / "dump.json").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    fs::path aside;
    for (const auto& entry : fs::directory_iterator(_dir.Path()))
        if (entry.path().filename().string().starts_with("Data.db.damaged-")) aside = entry.path();
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(spine_test::ReadBytes(aside), noise);
    EXPECT_NE(run.err.find("[error] " + DbPath().string() + " cannot be used"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("moved it to " + aside.string()), std::string::npos) << run.err;
    eng::Json dump = eng::Json::parse(spine_test::ReadBytes(Scratch() / "dump.json"));
    EXPECT_EQ(dump["level"]["Level"], 1);
    EXPECT_EQ(dump["global"]["Dark"], true);
}

TEST_F(StartupTest, BannerFromLevel51WhileMilestonesRemain) {
    const std::string allFive = R"({"Progress1": true, "Progress2": true, "Progress3": true, "Progress4": true, "Progress5": true})";
    struct Case { int level; std::string global; bool banner; };
    for (const Case& c : {Case{50, "{}", false}, Case{51, "{}", true}, Case{51, allFive, false}}) {
        fs::path save = Write("save.json", Save(R"({"Level": )" + std::to_string(c.level) + "}", c.global));
        auto run = Run({"--import-save", save.string(), "--frames", "20"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err.find("ShowBannerAD") != std::string::npos, c.banner) << "level " << c.level << " " << c.global;
    }
}

namespace {

// Starts linkfall and kills it with SIGKILL as soon as `marker` exists.
int RunUntilThenKill(const std::vector<std::string>& args, const fs::path& marker) {
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<std::string> argv{LINKFALL_BINARY};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> raw;
        for (auto& a : argv) raw.push_back(a.data());
        raw.push_back(nullptr);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        freopen("/dev/null", "w", stderr);
        execv(raw[0], raw.data());
        _exit(127);
    }
    // Bounded so that a broken build fails the test instead of hanging it.
    for (int i = 0; i < 3000 && !fs::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
}

}  // namespace

TEST_F(StartupTest, AKilledGameKeepsWhatItWroteBeforeTheKill) {
    fs::path marker = Scratch() / "written.json";
    fs::path script = Write("script.txt", "dump " + marker.string() + "\nwait 600000\n");
    fs::path save = Write("save.json", Save(R"({"Level": 33, "Score": 4096})", R"({"Dark": false})"));
    int signal = RunUntilThenKill(Args({"--import-save", save.string(), "--script", script.string()}), marker);
    ASSERT_EQ(signal, SIGKILL);
    ASSERT_TRUE(fs::exists(DbPath().string() + "-wal")) << "the kill came after a clean close";
    eng::Json exported = Export();
    EXPECT_EQ(exported["LevelData"]["Level"], 33);
    EXPECT_EQ(exported["LevelData"]["Score"], 4096.0);
    EXPECT_EQ(exported["GlobalData"]["Dark"], false);
}

TEST_F(StartupTest, AChangeMadeByAScriptSurvivesAKill) {
    // Two equal balls at the bottom left; the rest alternate so that nothing else links.
    std::string data = "[1,1";
    for (int i = 2; i < 25; ++i) data += i % 2 ? ",3" : ",5";
    data += "]";
    fs::path save = Write("save.json", Save(R"({"Data": )" + data + "}"));
    fs::path marker = Scratch() / "after.json";
    fs::path script = Write("script.txt", "chain 0 0 1 0\nwait 2000\ndump " + marker.string() + "\nwait 600000\n");
    ASSERT_EQ(RunUntilThenKill(Args({"--import-save", save.string(), "--script", script.string()}), marker), SIGKILL);
    eng::Json exported = Export();
    EXPECT_EQ(exported["LevelData"]["LevelStep"], 2);
    EXPECT_GT(exported["LevelData"]["Score"].get<double>(), 0);
}
