/*
 * Checks the process-wide settings of the platform layer: the data folder with the device id kept
 * in it, the assets folder, and the texts that describe the application and device. SetDataDir and
 * SetAssetsDir change state that outlives a test, so a test that depends on a folder chosen this
 * way sets it first.
 */
#include "engine/core/Platform.h"

#include <stdlib.h>

#include <gtest/gtest.h>
#include <re2/re2.h>

#include "engine/ScratchDir.h"

namespace Platform = eng::Platform;

namespace {

bool IsUuidV4(const std::string& id) {
    // FullMatch needs the whole text to fit, so a trailing newline or upper-case digits are
    // refused.
    return RE2::FullMatch(id, "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
}

}  // namespace

TEST(Platform, DeviceIdIsMadeOnceAndKeptInTheDataFolder) {
    ScratchDir first, second;
    ASSERT_TRUE(Platform::SetDataDir(first.Path()));
    const std::string id = Platform::DeviceId();
    EXPECT_TRUE(IsUuidV4(id)) << id;
    EXPECT_EQ(Platform::DeviceId(), id);
    EXPECT_NE(ScratchDir::ReadBytes(first / "device_id").find(id), std::string::npos);

    ASSERT_TRUE(Platform::SetDataDir(second.Path()));
    EXPECT_NE(Platform::DeviceId(), id) << "another data folder is another installation";

    // By now the second folder's id is the current one, so a match here shows that the id follows
    // the folder.
    ASSERT_TRUE(Platform::SetDataDir(first.Path()));
    EXPECT_EQ(Platform::DeviceId(), id) << "the kept id must be read back";

    // The second folder already holds a good id from above. It is spoilt while the first folder is
    // current, so the next SetDataDir has to meet the bad text.
    ScratchDir::WriteBytes(second / "device_id", "not an id\n");
    ASSERT_TRUE(Platform::SetDataDir(second.Path()));
    std::string replaced = Platform::DeviceId();
    EXPECT_TRUE(IsUuidV4(replaced)) << replaced;
    EXPECT_NE(ScratchDir::ReadBytes(second / "device_id").find(replaced), std::string::npos);
}

TEST(Platform, DataFolderDefaultsAndOverrides) {
    ScratchDir dir;
    const char* old = getenv("XDG_DATA_HOME");
    // Copied because setenv may invalidate the pointer that getenv returned.
    std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", dir.Path().c_str(), 1);
    std::filesystem::path fallback = Platform::DefaultDataDir();
    // A variable that was absent is removed again, not left behind as an empty one.
    if (old) setenv("XDG_DATA_HOME", saved.c_str(), 1); else unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(fallback, dir / "linkfall");
    EXPECT_TRUE(std::filesystem::is_directory(fallback));

    ASSERT_TRUE(Platform::SetDataDir(dir / "nested" / "data"));
    EXPECT_TRUE(std::filesystem::is_directory(Platform::DataDir()));
    EXPECT_EQ(Platform::DataDir(), dir / "nested" / "data");

    ScratchDir::WriteBytes(dir / "plain-file", "x");
    std::string error;
    // No folder can be made beneath a regular file, which forces the refusal.
    EXPECT_FALSE(Platform::SetDataDir(dir / "plain-file" / "data", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Platform::DataDir(), dir / "nested" / "data") << "a refused folder changes nothing";
}

// Test programs run side by side: a default data folder under the developer's home would be one
// file for all of them (and the developer's own saved game).
TEST(Platform, ATestProgramsDefaultDataFolderIsItsOwn) {
    const std::filesystem::path folder = Platform::DefaultDataDir();
    const std::string scratch = (std::filesystem::temp_directory_path() / "linkfall-home-").string();
    EXPECT_TRUE(folder.string().starts_with(scratch)) << folder;
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
}

TEST(Platform, AssetsFolderIsFoundOrSet) {
    EXPECT_TRUE(std::filesystem::is_directory(Platform::DefaultAssetsDir())) << Platform::DefaultAssetsDir();
    Platform::SetAssetsDir("/somewhere/assets");
    EXPECT_EQ(Platform::AssetsDir(), "/somewhere/assets");
    Platform::SetAssetsDir(Platform::DefaultAssetsDir());
}

TEST(Platform, DescribesTheApplicationAndDevice) {
    EXPECT_EQ(Platform::AppId(), "com.linkfall.game");
    EXPECT_EQ(Platform::Version(), LINKFALL_VERSION);
    EXPECT_EQ(Platform::PlatformName(), "Linux");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(Platform::SystemInfo().rfind("Linux ", 0), 0u) << Platform::SystemInfo();
    EXPECT_FALSE(Platform::DeviceModel().empty());
}
