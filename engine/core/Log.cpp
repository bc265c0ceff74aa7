#include "engine/core/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <system_error>

namespace eng::log {

namespace {

constexpr size_t kKeptLineBytes = 4096;

struct State {
    std::recursive_mutex mutex;  // a sink may log in turn; the ads kit logs from its own threads
    std::vector<std::pair<int, Sink>> sinks;
    int nextSinkId = 1;
    bool toStderr = true;
    Level stderrLevel = Level::Info;
    std::FILE* file = nullptr;
    std::filesystem::path filePath;
    size_t fileBytes = 0;
    size_t maxBytes = 0;
    // Lines are put together in a buffer kept from line to line, so that logging costs no
    // allocation once it has grown; a line a sink logs while another is written gets its own.
    std::string line;
    bool writing = false;
};

State& S() {
    static State state;
    return state;
}

const char* LevelName(Level level) {
    switch (level) {
        case Level::Info: return "info";
        case Level::Warning: return "warning";
        case Level::Error: return "error";
    }
    return "info";
}

void AppendStamp(std::string& text) {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[64];
    int n = std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900,
                          local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, int(ms));
    text.append(stamp, n > 0 ? size_t(n) : 0);
}

// Only a regular file takes the log: a FIFO in its place would block the start until someone
// read it, so the file is opened without blocking and judged before it is used. `why` says what
// stood in the way.
std::FILE* OpenRegularForAppend(const std::filesystem::path& file, std::string& why) {
    int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    int error = errno;
    // A FIFO nobody reads refuses the open itself; what stands there tells the reason better.
    struct stat info {};
    bool known = fd >= 0 ? ::fstat(fd, &info) == 0 : ::stat(file.c_str(), &info) == 0;
    if (known && !S_ISREG(info.st_mode)) {
        why = S_ISFIFO(info.st_mode)  ? "it is a FIFO, not a file"
              : S_ISDIR(info.st_mode) ? "it is a folder, not a file"
                                      : "it is not a regular file";
        if (fd >= 0) ::close(fd);
        return nullptr;
    }
    if (fd < 0 || !known) {
        why = std::strerror(fd < 0 ? error : errno);
        if (fd >= 0) ::close(fd);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, O_WRONLY | O_APPEND);
    std::FILE* opened = ::fdopen(fd, "a");
    if (!opened) {
        why = std::strerror(errno);
        ::close(fd);
    }
    return opened;
}

// Moves a full log aside so that the file never grows past its cap; the previous part is kept once.
void RotateIfNeeded(State& s, size_t incoming) {
    if (!s.file || s.fileBytes + incoming <= s.maxBytes || s.fileBytes == 0) return;
    std::fclose(s.file);
    std::error_code ec;
    std::filesystem::path old = s.filePath;
    old += ".1";
    std::filesystem::rename(s.filePath, old, ec);
    s.file = std::fopen(s.filePath.c_str(), "w");
    s.fileBytes = 0;
}

}  // namespace

void Write(Level level, std::string_view line) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    std::string nested;
    std::string& text = s.writing ? nested : s.line;
    struct Writing {
        bool& flag;
        bool outer;
        ~Writing() {
            if (outer) flag = false;
        }
    } writing{s.writing, !s.writing};
    s.writing = true;
    text.clear();
    AppendStamp(text);
    text += " [";
    text += LevelName(level);
    text += "] ";
    text += line;
    text += '\n';
    if (s.toStderr && level >= s.stderrLevel) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
    }
    if (s.file) {
        RotateIfNeeded(s, text.size());
        if (s.file) {
            std::fwrite(text.data(), 1, text.size(), s.file);
            std::fflush(s.file);
            s.fileBytes += text.size();
        }
    }
    for (auto& [id, sink] : s.sinks) sink(level, line);
    // A rare long line (a whole answer logged) is not kept for the life of the process.
    if (text.capacity() > kKeptLineBytes) std::string().swap(text);
}

void Info(std::string_view line) { Write(Level::Info, line); }
void Warning(std::string_view line) { Write(Level::Warning, line); }
void Error(std::string_view line) { Write(Level::Error, line); }

int AddSink(Sink sink) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    int id = s.nextSinkId++;
    s.sinks.emplace_back(id, std::move(sink));
    return id;
}

void RemoveSink(int id) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.sinks, [id](const auto& entry) { return entry.first == id; });
}

bool OpenFile(const std::filesystem::path& file, size_t maxBytes) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::string why;
    s.file = OpenRegularForAppend(file, why);
    s.filePath = file;
    s.maxBytes = maxBytes;
    s.fileBytes = 0;
    if (!s.file) {
        // No log file is no reason to stop the game; the other outputs still get every line.
        if (s.toStderr) std::fprintf(stderr, "cannot open log file %s: %s\n", file.c_str(), why.c_str());
        return false;
    }
    auto size = std::filesystem::file_size(file, ec);
    if (!ec) s.fileBytes = size_t(size);
    return true;
}

void CloseFile() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
}

void SetStderr(bool on) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.toStderr = on;
}

void SetStderrLevel(Level level) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.stderrLevel = level;
}

Level StderrLevel() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.stderrLevel;
}

std::optional<Level> ParseLevel(std::string_view name) {
    for (Level level : {Level::Info, Level::Warning, Level::Error})
        if (name == LevelName(level)) return level;
    return std::nullopt;
}

Capture::Capture() {
    _id = AddSink([this](Level level, std::string_view line) {
        _levels.push_back(level);
        _lines.emplace_back(line);
    });
}

Capture::~Capture() { RemoveSink(_id); }

bool Capture::Contains(std::string_view text) const {
    for (auto& line : _lines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

bool Capture::Contains(std::string_view text, Level level) const {
    for (size_t i = 0; i < _lines.size(); ++i)
        if (_levels[i] == level && _lines[i].find(text) != std::string::npos) return true;
    return false;
}

}  // namespace eng::log
