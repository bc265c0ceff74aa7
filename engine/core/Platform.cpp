/*
 * Answers questions about the installation and the device from one process-wide State. Folders,
 * model, system text and device id are worked out on first request and then kept, while screen
 * size and reachability are plain values that setters overwrite. The device id depends on the data
 * folder, so SetDataDir drops the cached id. State has no lock, which is why calls must stay on
 * one thread.
 */
#include "engine/core/Platform.h"

#include <sys/utsname.h>

#include <array>
#include <cerrno>
#include <cctype>
#include <random>

#include <SDL.h>
#include <unistd.h>

#include "engine/core/Files.h"
#include "engine/core/Log.h"

#ifdef __ANDROID__
#include <sys/system_properties.h>
#endif

namespace eng::Platform {

namespace fs = std::filesystem;

namespace {

// An empty path or string means "not worked out yet"; the getters test for that and fill the
// field.
struct State {
    fs::path dataDir;
    fs::path assetsDir;
    std::string deviceId;
    std::string deviceModel;
    std::string systemInfo;
    Int2 screen{540, 960};
    bool reachable = true;
};

// Built on the first call, so it is ready even for code that runs during static initialisation.
State& S() {
    static State state;
    return state;
}

// Text made only of blanks loses everything in the erase, and the second search then finds nothing
// and gives an empty string.
std::string Trim(std::string text) {
    size_t end = text.find_last_not_of(" \t\r\n");
    text.erase(end == std::string::npos ? 0 : end + 1);
    size_t begin = text.find_first_not_of(" \t\r\n");
    return begin == std::string::npos ? std::string() : text.substr(begin);
}

// SDL hands out folder paths with a trailing separator.
fs::path FromSdlPath(char* text) {
    if (!text) return {};
    std::string path(text);
    // The caller owns the text SDL returns, so it is freed as soon as it is copied.
    SDL_free(text);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return fs::path(path);
}

// The error_code overload turns a failed lookup into false where the other one would throw.
bool IsDir(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// Checks the shape only: 32 hex digits in either case and 4 dashes make 36 characters. Version and
// variant bits are not looked at, so an id of another UUID version is kept too.
bool IsUuid(std::string_view text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

std::string NewUuid() {
    std::array<unsigned char, 16> bytes{};
    // The system's random source (the browser's crypto in the web build).
    if (getentropy(bytes.data(), bytes.size()) != 0) {
        std::random_device device;
        for (auto& b : bytes) b = static_cast<unsigned char>(device());
    }
    // The high four bits become 0100 and the rest stay random: 0xFF turns into 0x4F.
    bytes[6] = (bytes[6] & 0x0F) | 0x40;  // version 4
    // The top two bits become 10, so 0xFF turns into 0xBF.
    bytes[8] = (bytes[8] & 0x3F) | 0x80;  // RFC 4122 variant
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Dashes before these bytes land at text positions 8, 13, 18 and 23, the places IsUuid
        // checks.
        if (i == 4 || i == 6 || i == 8 || i == 10) id += '-';
        id += kHex[bytes[i] >> 4];
        id += kHex[bytes[i] & 0xF];
    }
    return id;
}

// An id is one short line; a FIFO or a device in its place is refused, never waited on.
constexpr size_t MaxIdFileBytes = 4096;

std::string ReadLine(const fs::path& file) {
    std::string text;
    if (auto failed = ReadRegularFile(file, MaxIdFileBytes, text)) {
        // A missing file is normal, as on a first run, and is not logged.
        if (failed->code != ENOENT) log::Warning("cannot read " + file.string() + ": " + failed->message);
        return {};
    }
    return Trim(text.substr(0, text.find('\n')));
}

std::optional<FileError> WriteWhole(const fs::path& file, std::string_view text) {
    std::string line(text);
    line += '\n';
    return WriteFileSafely(file, line);
}

#ifdef __ANDROID__
std::string AndroidProperty(const char* name) {
    char value[PROP_VALUE_MAX] = {};
    __system_property_get(name, value);
    return value;
}
#endif

// Keeps a well-formed stored id and otherwise makes one and writes it for the next run. A failed
// write still returns the new id, so callers get a usable one either way.
std::string StoredOrNewDeviceId() {
    fs::path file = DataDir() / "device_id";
    std::string stored = ReadLine(file);
    if (IsUuid(stored)) return stored;
    if (!stored.empty()) log::Warning(file.string() + " holds no device id; making a new one");
    std::string made = NewUuid();
    if (auto failed = WriteWhole(file, made))
        log::Error("cannot write " + file.string() + ": " + failed->message + "; the device id lasts for this run only");
    return made;
}

}  // namespace

#ifdef __EMSCRIPTEN__
// Mounted on the page's IndexedDB before main() starts (engine/web/pre.js).
fs::path DefaultDataDir() { return "/data"; }
#else
fs::path DefaultDataDir() { return FromSdlPath(SDL_GetPrefPath("", "linkfall")); }
#endif

const fs::path& DataDir() {
    State& s = S();
    if (s.dataDir.empty()) {
        fs::path dir = DefaultDataDir();
        if (dir.empty()) {
            dir = fs::current_path() / "linkfall-data";
            log::Warning("the system names no data folder; using " + dir.string());
            std::error_code ec;
            fs::create_directories(dir, ec);
        }
        s.dataDir = dir;
    }
    return s.dataDir;
}

bool SetDataDir(const fs::path& dir, std::string* error) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    // The folder test decides, not the result of create_directories, so a folder that already
    // existed is accepted.
    if (!IsDir(dir)) {
        if (error) *error = dir.string() + ": cannot be used as the data folder" + (ec ? ": " + ec.message() : "");
        return false;
    }
    fs::path absolute = fs::absolute(dir, ec);
    // An absolute path keeps pointing to the same folder if the working directory changes later.
    S().dataDir = ec ? dir : absolute;
    // The next DeviceId() call then reads or makes the id of the new folder.
    S().deviceId.clear();
    return true;
}

fs::path DefaultAssetsDir() {
#ifdef __ANDROID__
    return {};  // SDL reads relative paths from the package's assets
#else
    fs::path base = FromSdlPath(SDL_GetBasePath());
    if (!base.empty()) {
        if (IsDir(base / "assets")) return base / "assets";
        // For an executable in /usr/bin this gives /usr/share/linkfall once the ".." is folded
        // away.
        fs::path installed = (base / ".." / "share" / "linkfall").lexically_normal();
        if (IsDir(installed)) return installed;
    }
    return fs::path(LINKFALL_SOURCE_ASSETS);
#endif
}

const fs::path& AssetsDir() {
    State& s = S();
    // Setting an empty path therefore brings the default back on the next call.
    if (s.assetsDir.empty()) s.assetsDir = DefaultAssetsDir();
    return s.assetsDir;
}

void SetAssetsDir(const fs::path& dir) { S().assetsDir = dir; }

std::string_view AppId() { return "com.linkfall.game"; }

std::string_view Version() { return LINKFALL_VERSION; }

std::string PlatformName() { return SDL_GetPlatform(); }

const std::string& DeviceModel() {
    State& s = S();
    if (s.deviceModel.empty()) {
#ifdef __ANDROID__
        s.deviceModel = AndroidProperty("ro.product.model");
#else
        s.deviceModel = ReadLine("/sys/devices/virtual/dmi/id/product_name");
#endif
        if (s.deviceModel.empty()) {
            // With no product name to read, the machine type stands in, such as "x86_64".
            utsname name{};
            s.deviceModel = uname(&name) == 0 ? name.machine : "unknown";
        }
    }
    return s.deviceModel;
}

const std::string& SystemInfo() {
    State& s = S();
    if (s.systemInfo.empty()) {
#ifdef __ANDROID__
        s.systemInfo = "Android " + AndroidProperty("ro.build.version.release");
#else
        utsname name{};
        s.systemInfo = uname(&name) == 0 ? std::string(name.sysname) + " " + name.release : PlatformName();
#endif
    }
    return s.systemInfo;
}

const std::string& DeviceId() {
    State& s = S();
    // One return of the stored member: g++ 12 at -O2 takes early returns next to the local
    // string for a returned address of that local.
    if (s.deviceId.empty()) s.deviceId = StoredOrNewDeviceId();
    return s.deviceId;
}

Int2 ScreenSize() { return S().screen; }
void SetScreenSize(Int2 size) { S().screen = size; }

bool NetworkReachable() { return S().reachable; }
void SetNetworkReachable(bool reachable) { S().reachable = reachable; }

}  // namespace eng::Platform
