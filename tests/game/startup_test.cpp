/*
 * Runs the linkfall program as a separate process and judges it from outside, by its exit status,
 * its log, its dumps and the files it leaves. Runs within one test share a data directory, so a
 * later run sees what an earlier one stored. Saved records are read back by yet another run that
 * exports them, which means a value counts as kept only once it has gone through the database. The
 * last tests kill the game in the middle of a run to check what had already reached the disk.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/format/Json.h"
#include "spine_Fixture.h"

namespace fs = std::filesystem;
using linkfall_test::RunLinkfall;

namespace {

// Both arguments are pasted in as JSON text, so they must be valid objects themselves:
// Save(R"({"Level": 9})") gives {"LevelData": {"Level": 9}, "GlobalData": {}}.
std::string Save(const std::string& level, const std::string& global = "{}") {
    return R"({"LevelData": )" + level + R"(, "GlobalData": )" + global + "}";
}

// Two directories are kept apart: _dir holds the game's own data, _scratch the saves, scripts and
// dumps of the test, so a listing of _dir shows only what belongs to the store.
class StartupTest : public spine_test::DataDirTest {
protected:
    // The fixed time step and seed make runs repeatable. The program's own name is not included;
    // RunUntilThenKill puts it in front itself.
    std::vector<std::string> Args(std::vector<std::string> extra) const {
        std::vector<std::string> args{"--headless", "--no-render", "--verbose", "--fixed-dt", "16", "--seed", "3", "--data-dir",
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
    // Starts a fresh process on the same data directory, so the result comes from the store and
    // not from an earlier run's memory. The status uses EXPECT because gtest's ASSERT macros
    // cannot be used in a function that returns a value.
    eng::Json Export() {
        fs::path out = _scratch.Path() / "export.json";
        auto run = Run({"--export-save", out.string()});
        EXPECT_EQ(run.status, 0) << run.err;
        return eng::Json::parse(spine_test::ReadBytes(out));
    }

    linkfall_test::TempDir _scratch;
};

// Returns the position so that the caller can pass it as the next `from`, which turns a chain of
// calls into a check of order. A missing line gives npos, and a search from npos finds nothing
// either, so the later links of the chain fail too.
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
    size_t curtain = Find(log, "GameManager: loading screen loaded", screen);
    size_t started = Find(log, "GameManager: GameStart", curtain);
    Find(log, "GameManager: screens loaded", started);
    EXPECT_LT(Find(log, "SceneLoad 0"), bound);
    // Searching from started + 1 steps past the match already found, so only a second one counts.
    EXPECT_EQ(log.find("GameManager: GameStart", started + 1), std::string::npos) << "a second start";
    // SQLite deletes the -wal file when the last connection closes cleanly, so one left behind
    // means the store was still open at exit.
    EXPECT_FALSE(fs::exists(DbPath().string() + "-wal")) << "the registry did not close the store at the end";

    // The start-up order, each service's constructor services (in the order the constructor lists
    // them) built just before it; the two providers' services come first or on first use.
    const std::vector<std::string> order{
        "WriteableManager", "GameADController", "GameZavController", "GlobalController", "LevelController",
        "CameraController", "AssetLoader", "AudioController", "LineController", "NodeController", "StageTouch",
        "StageConnect", "StageMerge", "StageFall", "PropShuffle", "PropFilter", "PropDouble", "StageHit", "StagePost",
        "CommandController", "TouchController", "ThemeController", "ResolutionController",
        "RewardAnimationController", "GameUIController", "SettingUIController", "ResetUIController",
        "InfoUIController", "PPUIController", "LoadUIController", "TipUIController", "StageController",
        "EffectController"};
    // "GameManager: built " is 19 characters long, so the names start at built + 19 and run to the
    // end of that line.
    std::string list = log.substr(built + 19, log.find('\n', built) - built - 19);
    std::vector<std::string> names;
    // Splits at ", ". For "A, B" the first pass takes "A" and moves to 3; the second finds no
    // comma, takes "B" up to the size 4 and moves to 6, which ends the loop.
    for (size_t at = 0; at <= list.size();) {
        size_t comma = std::min(list.find(", ", at), list.size());
        names.push_back(list.substr(at, comma - at));
        at = comma + 2;
    }
    // PPUIController is expected only when the log names it, but if it is there it must still
    // stand in its place in the order.
    std::vector<std::string> expected;
    for (const std::string& name : order)  // the cash screens' service is bound once they exist
        if (name != "PPUIController" || std::find(names.begin(), names.end(), name) != names.end())
            expected.push_back(name);
    EXPECT_EQ(names, expected) << list;
}

TEST_F(StartupTest, DumpShowsTheRecordsAsTheExportWritesThem) {
    fs::path dump = Scratch() / "dump.json";
    ASSERT_EQ(Run({"--frames", "20", "--dump", dump.string()}).status, 0);
    eng::Json shown = eng::Json::parse(spine_test::ReadBytes(dump));
    eng::Json exported = Export();
    // Checked before the comparison, since two records that both lack a board would also be equal.
    EXPECT_TRUE(shown["level"]["Data"].is_array()) << "the board was dealt and saved";
    EXPECT_EQ(shown["level"], exported["LevelData"]);
    EXPECT_EQ(shown["global"], exported["GlobalData"]);
    EXPECT_EQ(shown["theme"], (eng::Json{{"dark", true}, {"positive", "#FFFFFF"}, {"negative", "#2C2C2C"}}));
}

TEST_F(StartupTest, FirstRunMakesTheDefaultsAndLaterRunsKeepEveryField) {
    ASSERT_EQ(Run({"--frames", "20"}).status, 0);
    ASSERT_TRUE(fs::exists(DbPath()));
    eng::Json first = Export();
    EXPECT_EQ(first["LevelData"]["Level"], 1);
    EXPECT_EQ(first["GlobalData"]["Dark"], true);

    // Within each record the prop counts all differ, so two fields swapped on the way in or out
    // would show.
    const std::string full = Save(
        R"({"Level": 57, "LevelStep": 38, "Score": 99.5, "MinValue": 3, "MaxValue": 9, "Multiple": 6,
            "ShufflePropCount": 1, "FilterPropCount": 2, "DoublePropCount": 3, "MultiplePropCount": 4})",
        R"({"Mute": true, "Dark": false, "FirstEntry": false, "MaxValue": 17, "ZeroDay": 1700000000,
            "Progress1": true, "Progress3": true, "PropDoubleNum": 1, "PropShuffleNum": 2, "PropFilterNum": 3,
            "PropMultipleNum": 4, "NonePPStep": 3})");
    ASSERT_EQ(Run({"--import-save", Write("full.json", full).string(), "--frames", "20"}).status, 0);
    // A plain run between the import and the export makes the game load the records by itself, so
    // a field lost in that step is caught as well.
    ASSERT_EQ(Run({"--frames", "20"}).status, 0);
    eng::Json again = Export();
    eng::Json expected = eng::Json::parse(full);
    // Walks the fields of the imported save, not of the export, so whatever else the game writes,
    // such as a dealt board, is not compared.
    for (auto& [record, fields] : expected.items())
        for (auto& [name, value] : fields.items())
            EXPECT_EQ(again[record][name], value) << record << "." << name;
}

TEST_F(StartupTest, ADamagedDatabaseIsKeptBesideAFreshOne) {
    std::string noise(20000, '\0');
    // A formula instead of random bytes keeps the content the same in each run. It begins 13, 151,
    // 38, so the file does not carry SQLite's header text.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919u + 13u) % 251u);
    spine_test::WriteBytes(DbPath(), noise);
    auto run = Run({"--frames", "20", "--dump", (Scratch() / "dump.json").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    fs::path aside;
    // The name ends in a suffix the test does not know, so the file is looked up by its prefix.
    for (const auto& entry : fs::directory_iterator(_dir.Path()))
        if (entry.path().filename().string().starts_with("Data.db.damaged-")) aside = entry.path();
    ASSERT_FALSE(aside.empty());
    // Equal bytes show that the damaged file was moved as it was, with nothing repaired or cut.
    EXPECT_EQ(spine_test::ReadBytes(aside), noise);
    EXPECT_NE(run.err.find("[error] " + DbPath().string() + " cannot be used"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("moved it to " + aside.string()), std::string::npos) << run.err;
    eng::Json dump = eng::Json::parse(spine_test::ReadBytes(Scratch() / "dump.json"));
    EXPECT_EQ(dump["level"]["Level"], 1);
    EXPECT_EQ(dump["global"]["Dark"], true);
}

TEST_F(StartupTest, ADatabaseHeldByAnotherProgramIsReportedAndLeftAlone) {
    ASSERT_EQ(Run({"--frames", "5"}).status, 0);
    std::string before = spine_test::ReadBytes(DbPath());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(DbPath().c_str(), &other), SQLITE_OK);
    // In WAL mode BEGIN EXCLUSIVE alone still lets other connections read; the exclusive locking
    // mode shuts them out too.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
    auto run = Run({"--frames", "10"});
    auto import = Run({"--import-save", Write("save.json", Save(R"({"Level": 9})")).string()});
    // The lock is released before the checks because Export below has to open the same database.
    sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("[error] Game.Plugins.WriteableManager --> WriteableManager Error not found " +
                           DbPath().string() + " (404)"),
              std::string::npos)
        << run.err;
    // An ordinary run plays on without its store and ends with 0, but an import has nothing to do
    // except write, so it must report failure.
    EXPECT_EQ(import.status, 2) << import.err;
    // The bytes are compared before Export, as that run opens the database and could change the
    // file.
    EXPECT_EQ(spine_test::ReadBytes(DbPath()), before);
    EXPECT_EQ(Export()["LevelData"]["Level"], 1);
}

TEST_F(StartupTest, BannerFromLevel51WhileMilestonesRemain) {
    const std::string allFive = R"({"Progress1": true, "Progress2": true, "Progress3": true, "Progress4": true, "Progress5": true})";
    struct Case { int level; std::string global; bool banner; };
    // 50 and 51 stand on both sides of the limit; the third case keeps the level that qualifies
    // and changes only the milestones, so a hidden banner there is due to them.
    for (const Case& c : {Case{50, "{}", false}, Case{51, "{}", true}, Case{51, allFive, false}}) {
        fs::path save = Write("save.json", Save(R"({"Level": )" + std::to_string(c.level) + "}", c.global));
        fs::path dump = Scratch() / "dump.json";
        // Long enough for the ads kit to load its banner, which then shows if the start asked for it.
        auto run = Run({"--import-save", save.string(), "--frames", "200", "--dump", dump.string()});
        ASSERT_EQ(run.status, 0) << run.err;
        eng::Json ads = eng::Json::parse(spine_test::ReadBytes(dump))["ads"];
        // Without a loaded banner, banner_shown would be false for the wrong reason and the two
        // negative cases would prove nothing.
        ASSERT_EQ(ads["banner"], "SUCCESS") << ads;
        EXPECT_EQ(ads["banner_shown"], c.banner) << "level " << c.level << " " << c.global;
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
        // execv wants a null-terminated array of pointers. These point into the strings of argv,
        // which must not change from here on.
        for (auto& a : argv) raw.push_back(a.data());
        raw.push_back(nullptr);
        // Set after the fork, so only the child's environment changes and the test process keeps
        // its own.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        freopen("/dev/null", "w", stderr);
        execv(raw[0], raw.data());
        // Reached only if execv fails. _exit skips the exit handlers and stdio buffers the child
        // inherited from the test process.
        _exit(127);
    }
    // Bounded so that a broken build fails the test instead of hanging it.
    for (int i = 0; i < 3000 && !fs::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Sent when the marker appears or after 3000 waits of 10 ms, about 30 seconds. A child that
    // has already ended keeps its pid until waitpid, so the signal cannot hit another process, and
    // the result is then -1.
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
}

}  // namespace

TEST_F(StartupTest, AKilledGameKeepsWhatItWroteBeforeTheKill) {
    fs::path marker = Scratch() / "written.json";
    // The dump creates the marker, and the long wait after it keeps the game running until the
    // kill arrives.
    fs::path script = Write("script.txt", "dump " + marker.string() + "\nwait 600000\n");
    fs::path save = Write("save.json", Save(R"({"Level": 33, "Score": 4096})", R"({"Dark": false})"));
    int signal = RunUntilThenKill(Args({"--import-save", save.string(), "--script", script.string()}), marker);
    ASSERT_EQ(signal, SIGKILL);
    // A log still on disk proves that no clean close took place, so the export below depends on
    // SQLite recovering from it.
    ASSERT_TRUE(fs::exists(DbPath().string() + "-wal")) << "the kill came after a clean close";
    eng::Json exported = Export();
    EXPECT_EQ(exported["LevelData"]["Level"], 33);
    EXPECT_EQ(exported["LevelData"]["Score"], 4096.0);
    EXPECT_EQ(exported["GlobalData"]["Dark"], false);
}

TEST_F(StartupTest, AChangeMadeByAScriptSurvivesAKill) {
    // Two equal balls at the bottom left; the rest alternate so that nothing else links.
    std::string data = "[1,1";
    // Even positions get 5 and odd ones 3, so the text reads [1,1,5,3,5 and so on, ending in 5 at
    // position 24.
    for (int i = 2; i < 25; ++i) data += i % 2 ? ",3" : ",5";
    data += "]";
    fs::path save = Write("save.json", Save(R"({"Data": )" + data + "}"));
    fs::path marker = Scratch() / "after.json";
    // The wait between the chain and the dump gives the move time to finish, so the marker appears
    // only after its saves were due.
    fs::path script = Write("script.txt", "chain 0 0 1 0\nwait 2000\ndump " + marker.string() + "\nwait 600000\n");
    ASSERT_EQ(RunUntilThenKill(Args({"--import-save", save.string(), "--script", script.string()}), marker), SIGKILL);
    eng::Json exported = Export();
    // The imported save names neither LevelStep nor Score, so these values do not come from the
    // import.
    EXPECT_EQ(exported["LevelData"]["LevelStep"], 2);
    EXPECT_GT(exported["LevelData"]["Score"].get<double>(), 0);
}
