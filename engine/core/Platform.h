#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

// Facts about the device and the installation. Main thread only.
namespace eng::Platform {

// The persistent-data folder: the one set (--data-dir), else the user's data folder for the game
// ($XDG_DATA_HOME/linkfall or ~/.local/share/linkfall on the desktop).
const std::filesystem::path& DataDir();
// Creates the folder if needed; false (and `error` says why) when it cannot be used.
bool SetDataDir(const std::filesystem::path& dir, std::string* error = nullptr);
// The user's data folder for the game, created if missing; empty when the system gives none.
std::filesystem::path DefaultDataDir();

// The packaged-assets folder: the one set (--assets), else "assets" beside the executable, else
// "../share/linkfall" from it (an installed copy), else the source tree's assets.
const std::filesystem::path& AssetsDir();
void SetAssetsDir(const std::filesystem::path& dir);
std::filesystem::path DefaultAssetsDir();

std::string_view AppId();    // "com.linkfall.game"
std::string_view Version();  // the build's version, e.g. "0.1.0"
std::string PlatformName();  // "Linux", "Android", ...
const std::string& DeviceModel();
const std::string& SystemInfo();  // operating system and its release, e.g. "Linux 6.1.0-18-amd64"

// A random identifier (UUID version 4) made on first use and kept in the data folder's "device_id",
// so it stays the same across runs. Changing the data folder reads (or makes) that folder's one.
const std::string& DeviceId();

// Set by the runner from the window or the --screen option.
Int2 ScreenSize();
void SetScreenSize(Int2 size);

// Whether a network is thought to be reachable; always true on the desktop unless set.
bool NetworkReachable();
void SetNetworkReachable(bool reachable);

}  // namespace eng::Platform
