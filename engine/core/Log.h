#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Plain text log lines with a time stamp, to standard error, to a size-capped file in the data folder
// and to any number of sinks (tests capture lines through a sink).
namespace eng::log {

enum class Level { Info, Warning, Error };

void Info(std::string_view line);
void Warning(std::string_view line);
void Error(std::string_view line);
void Write(Level level, std::string_view line);

using Sink = std::function<void(Level, std::string_view)>;
int AddSink(Sink sink);
void RemoveSink(int id);

// Starts writing to `file`; when it grows past `maxBytes` it is moved to `file` + ".1" and restarted.
// False when the file cannot be opened (the other outputs still get every line).
bool OpenFile(const std::filesystem::path& file, size_t maxBytes = 1 << 20);
void CloseFile();
// Standard error output can be silenced (benchmarks, soak runs); sinks and the file still get every line.
void SetStderr(bool on);
// Lines below `level` are kept off standard error; sinks and the file still get every line. Info (all
// lines) until set.
void SetStderrLevel(Level level);
Level StderrLevel();
// "info", "warning" or "error"; nothing for any other text.
std::optional<Level> ParseLevel(std::string_view name);

// Collects lines for the lifetime of the object; handy in tests.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    const std::vector<std::string>& Lines() const { return _lines; }
    const std::vector<Level>& Levels() const { return _levels; }
    bool Contains(std::string_view text) const;
    bool Contains(std::string_view text, Level level) const;
    void Clear() { _lines.clear(); _levels.clear(); }

private:
    int _id;
    std::vector<std::string> _lines;
    std::vector<Level> _levels;
};

}  // namespace eng::log
