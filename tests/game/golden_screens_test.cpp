// Screens of scripted moments against reference pictures: a change in how the engine draws may
// make the frame cheaper, never different to a player's eye. The references were made once by a
// run of the same scripts (those of ./dev shots) and are kept under golden/.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/RunLinkfall.h"

namespace fs = std::filesystem;
using linkfall_test::RunLinkfall;
using linkfall_test::TempDir;

namespace {

// The allowance. A pixel matches when each of its channels is within Tolerance of the range its
// reference pixel's 3 x 3 neighbourhood spans: an edge that moved by a fraction of a pixel, or
// came out a little sharper, still matches, and tints rounded another way are a few /255 off.
// Such edges may differ further where two of them meet (a thin outline), so up to MismatchShare
// of the picture may miss. A missing button, a ball out of place or a wrong colour miss by far
// more (one ball alone is over 1 % of a 540 x 960 picture).
constexpr int Tolerance = 8;
constexpr double MismatchShare = 0.003;

const fs::path Sources = fs::path(LINKFALL_TEST_ASSETS).parent_path();

struct ScreenRun {
    std::string theme, size;
    std::vector<std::string> shots;
};

struct Comparison {
    bool loaded = false;
    int width = 0, height = 0;
    long mismatched = 0;  // pixels outside the allowance
};

SDL_Surface* LoadRgba(const fs::path& file) {
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    return rgba;
}

Comparison Compare(const fs::path& actualFile, const fs::path& goldenFile) {
    Comparison c;
    SDL_Surface* actual = LoadRgba(actualFile);
    SDL_Surface* golden = LoadRgba(goldenFile);
    if (actual && golden && actual->w == golden->w && actual->h == golden->h) {
        c.loaded = true;
        c.width = actual->w;
        c.height = actual->h;
        auto at = [](const SDL_Surface* s, int x, int y) {
            return static_cast<const uint8_t*>(s->pixels) + y * s->pitch + 4 * x;
        };
        for (int y = 0; y < actual->h; ++y)
            for (int x = 0; x < actual->w; ++x) {
                bool miss = false;
                for (int k = 0; k < 4 && !miss; ++k) {
                    const int v = at(actual, x, y)[k];
                    int lo = at(golden, x, y)[k], hi = lo;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) {
                            const int nx = x + dx, ny = y + dy;
                            if (nx < 0 || ny < 0 || nx >= golden->w || ny >= golden->h) continue;
                            lo = std::min(lo, int(at(golden, nx, ny)[k]));
                            hi = std::max(hi, int(at(golden, nx, ny)[k]));
                        }
                    miss = v < lo - Tolerance || v > hi + Tolerance;
                }
                if (miss) ++c.mismatched;
            }
    }
    if (actual) SDL_FreeSurface(actual);
    if (golden) SDL_FreeSurface(golden);
    return c;
}

std::string Concatenate(const std::vector<fs::path>& files) {
    std::string all;
    for (const auto& f : files) all += linkfall_test::ReadAll(f);
    return all;
}

void PrintTo(const ScreenRun& run, std::ostream* out) { *out << run.theme << " " << run.size; }

class GoldenScreens : public ::testing::TestWithParam<ScreenRun> {};

TEST_P(GoldenScreens, MatchTheReferencePictures) {
    const ScreenRun& run = GetParam();
    TempDir dir;
    const fs::path shots = Sources / "tools" / "shots";
    // Files named by the script land in the run's current folder: give them this test's folder.
    std::istringstream lines(Concatenate({shots / (run.theme + ".txt"), shots / "screens.txt",
                                          shots / ("preview-" + run.size + ".txt")}));
    std::ofstream script(dir / "script.txt");
    for (std::string line; std::getline(lines, line);) {
        for (const std::string verb : {"screenshot ", "dump "})
            if (line.rfind(verb, 0) == 0) line = verb + (dir / line.substr(verb.size())).string();
        script << line << '\n';
    }
    script.close();

    auto result = RunLinkfall({"--headless", "--screen", run.size, "--data-dir", (dir / "data").string(), "--assets",
                               LINKFALL_TEST_ASSETS, "--settings", (shots / "settings.json").string(), "--fixed-dt",
                               "16", "--seed", "7", "--script", (dir / "script.txt").string()},
                              dir.Path(), std::chrono::seconds(280));
    ASSERT_EQ(result.status, 0) << result.err;
    for (const std::string& shot : run.shots) {
        SCOPED_TRACE(run.theme + "-" + run.size + " " + shot);
        const fs::path golden = Sources / "tests" / "game" / "golden" / (run.theme + "-" + run.size + "-" + shot + ".png");
        const Comparison c = Compare(dir / (shot + ".png"), golden);
        ASSERT_TRUE(c.loaded) << "missing or differently sized: " << (dir / (shot + ".png")) << " against " << golden;
        EXPECT_LE(double(c.mismatched), MismatchShare * c.width * c.height)
            << c.mismatched << " of " << c.width * c.height << " pixels differ from the reference";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, GoldenScreens,
    ::testing::Values(
        ScreenRun{"dark", "540x960", {"1-game", "2-settings", "3-info", "4-reset", "5-tip", "6-preview", "7-after-move"}},
        ScreenRun{"light", "540x960", {"1-game", "3-info", "6-preview"}},
        ScreenRun{"dark", "1080x2340", {"1-game", "7-after-move"}}),
    [](const auto& info) {
        std::string name = info.param.theme + "_" + info.param.size;
        for (char& ch : name)
            if (ch == 'x') ch = '_';
        return name;
    });

}  // namespace
