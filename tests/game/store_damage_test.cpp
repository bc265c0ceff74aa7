// Damage made to each of the stores' files after a run that was killed in play: whatever the
// damage, the game starts, saves again, and loses at most the last few commits of a log; a file
// that cannot be used is moved aside, and a damaged log is copied aside, never lost silently.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <iostream>
#include <random>
#include <sstream>

#include "engine/ScratchDir.h"
#include "engine/SmallDisk.h"
#include "engine/core/Log.h"
#include "engine/store/PreferenceStore.h"
#include "engine/store/SaveState.h"
#include "progress/GlobalController.h"
#include "progress/LevelController.h"
#include "spine_Fixture.h"

namespace fs = std::filesystem;

namespace {

// 167 commits of the records: the log then holds seven since its last checkpoint, the most it can.
constexpr int kMoves = 33;
constexpr const char* kCash = "ZAV_SDK_cash_amount";

// A move's saves as the pipeline makes them (five of the records, one of the preferences); the
// score and the balance count the moves.
void PlayThenDie(const fs::path& dir) {
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        eng::Platform::SetDataDir(dir);
        game::WriteableManager store;
        if (store.Open()) _exit(1);
        auto prefs = eng::PreferenceStore::OpenOrReplace(dir / "prefs.db");
        game::LevelController level(store);
        game::GlobalController global(store);
        std::vector<int> board(25, 1), kinds(25, 0);
        for (int move = 1; move <= kMoves; ++move) {
            board[size_t(move) % 25] = move % 7 + 1;
            level.SaveMatrix(board, kinds);
            level.AddScore(1);
            level.AddLevelStep(1);
            global.AddNonePPStep();
            level.SaveMatrix(board, kinds);
            prefs->SetInt(kCash, move);
            if (!prefs->Save()) _exit(1);
        }
        raise(SIGKILL);  // the stores still open, as a crash leaves them
        _exit(2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the play failed before the kill";
}

struct Damage {
    const char* name;
    std::function<void(std::string&)> apply;
};

std::vector<Damage> Damages() {
    auto flip = [](double at) {
        return [at](std::string& b) {
            if (!b.empty()) b[std::min(b.size() - 1, size_t(double(b.size()) * at))] ^= 0x10;
        };
    };
    auto zero = [](int page) {
        return [page](std::string& b) {
            size_t from = page >= 0 ? size_t(page) * 4096 : (b.size() > 4096 ? b.size() - 4096 : 0);
            if (from < b.size()) std::fill(b.begin() + long(from), b.begin() + long(std::min(b.size(), from + 4096)), '\0');
        };
    };
    auto noise = [](std::string& b, size_t from, size_t count) {
        std::mt19937 random(11);
        for (size_t i = from; i < std::min(b.size(), from + count); ++i) b[i] = char(random());
    };
    return {
        {"cut to nothing", [](std::string& b) { b.clear(); }},
        {"cut to 100 bytes", [](std::string& b) { b.resize(std::min<size_t>(b.size(), 100)); }},
        {"cut in half", [](std::string& b) { b.resize(b.size() / 2); }},
        {"last 100 bytes cut", [](std::string& b) { b.resize(b.size() > 100 ? b.size() - 100 : 0); }},
        {"bit flip in the header", [](std::string& b) { if (b.size() > 20) b[20] ^= 0x01; }},
        {"bit flip at a third", flip(1.0 / 3)},
        {"bit flip at two thirds", flip(2.0 / 3)},
        {"bit flip near the end", flip(0.999)},
        {"first 4 KiB zeroed", zero(0)},
        {"second 4 KiB zeroed", zero(1)},
        {"last 4 KiB zeroed", zero(-1)},
        {"4 KiB of noise in the middle", [noise](std::string& b) { noise(b, b.size() / 2, 4096); }},
        {"all noise", [noise](std::string& b) { noise(b, 0, b.size()); }},
    };
}

struct Found {
    int movesKept = 0;
    bool movedAside = false;  // the file itself, as damaged
    bool logCopied = false;   // its log, as damaged
    bool savesAgain = false;
    bool logged = false;      // a damaged file that was moved aside is named in the log
};

Found OpenLikeTheGame(const fs::path& dir, bool records) {
    Found found;
    eng::log::Capture log;
    eng::SaveState::Main().Reset();
    const std::string file = records ? "Data.db" : "prefs.db";
    eng::Platform::SetDataDir(dir);
    if (records) {
        game::WriteableManager store;
        if (store.Open() || store.Db().IsInMemory()) return found;
        game::LevelController level(store);
        found.movesKept = int(level.Record().Score);
        level.AddScore(1000);
        found.savesAgain = eng::SaveState::Main().Saving();
        store.Quit();
        game::WriteableManager again;
        again.Open();
        found.savesAgain &= game::LevelController(again).Record().Score == found.movesKept + 1000;
    } else {
        auto prefs = eng::PreferenceStore::OpenOrReplace(dir / file);
        found.movesKept = prefs->GetInt(kCash);
        prefs->SetInt(kCash, 1000);
        found.savesAgain = prefs->Save() && eng::PreferenceStore(dir / file).GetInt(kCash) == 1000;
    }
    auto aside = ScratchDir::Named(dir, file + ".damaged-");
    for (const fs::path& p : aside) {
        if (p.string().ends_with("-wal") || p.string().ends_with("-shm")) continue;
        found.movedAside = true;
        found.logged = log.Contains(p.string(), eng::log::Level::Error);
    }
    found.logCopied = !ScratchDir::Named(dir, file + "-wal.damaged-").empty();
    return found;
}

}  // namespace

TEST(StoreDamage, EveryDamagePatternEndsInAWorkingStoreAndNothingLostSilently) {
    SmallDisk disk(64 << 20);
    linkfall_test::TempDir scratch;
    const fs::path root = disk.Ready() ? disk.Path() : scratch.Path();
    // A log holds at most this many commits since the last checkpoint: one move of the records
    // writes five, the preferences one.
    struct Target {
        const char* file;
        bool records;
        int lostAtMost;  // moves a damaged log may cost
    };
    const Target targets[] = {
        {"Data.db", true, kMoves}, {"Data.db-wal", true, 2}, {"prefs.db", false, kMoves}, {"prefs.db-wal", false, 8}};
    std::ostringstream table;
    int run = 0;
    for (const Target& t : targets) {
        for (const Damage& d : Damages()) {
            SCOPED_TRACE(std::string(t.file) + ": " + d.name);
            const fs::path dir = root / ("run-" + std::to_string(++run));
            fs::create_directories(dir);
            ASSERT_NO_FATAL_FAILURE(PlayThenDie(dir));
            const fs::path target = dir / t.file;
            std::string bytes = ScratchDir::ReadBytes(target);
            ASSERT_FALSE(bytes.empty()) << "the killed run left no " << t.file;
            d.apply(bytes);
            ScratchDir::WriteBytes(target, bytes);

            Found found = OpenLikeTheGame(dir, t.records);
            const int lost = kMoves - found.movesKept;
            EXPECT_TRUE(found.savesAgain) << "the store must persist again after the damage";
            EXPECT_GE(found.movesKept, 0);
            EXPECT_LE(lost, t.lostAtMost);
            if (lost > 0) EXPECT_TRUE(found.movedAside || found.logCopied) << "moves were lost without a copy";
            if (found.movedAside) EXPECT_TRUE(found.logged) << "the copy must be named in the log";
            table << t.file << " | " << d.name << " | "
                  << (lost == 0 ? "nothing lost" : "lost " + std::to_string(lost) + " of " + std::to_string(kMoves) + " moves")
                  << (found.movedAside ? "; moved aside, fresh file" : "")
                  << (found.logCopied ? "; damaged log copied aside" : "") << "\n";
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    }
    std::cout << table.str();
    eng::SaveState::Main().Reset();
}
