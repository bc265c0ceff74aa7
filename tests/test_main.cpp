// The test programs' entry point. Each run gets a data home of its own: whatever reaches the
// system's default data folder (a preference store opened before a test picked its folder, a
// spawned game without --data-dir) lands in a scratch folder, never in the developer's own saved
// game, and never in a file that the other test programs running at the same time also use.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    std::string home = (std::filesystem::temp_directory_path() / "linkfall-home-XXXXXX").string();
    if (!mkdtemp(home.data())) {
        std::perror("cannot make a data home for the tests");
        return 1;
    }
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    testing::InitGoogleTest(&argc, argv);
    const int failed = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return failed;
}
