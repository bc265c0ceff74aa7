#pragma once
// Runs the linkfall executable as a child process and collects its exit status and output.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace linkfall_test {

struct RunResult {
    int status = -1;  // exit status, or 128 + signal
    std::string out, err;
};

inline std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A fresh folder under the system's temp folder, removed with the object.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "linkfall-test-XXXXXX").string();
        _path = mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
    }
    ~TempDir() {
        std::error_code ignored;
        if (!_path.empty()) std::filesystem::remove_all(_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return _path; }
    std::filesystem::path operator/(const std::string& name) const { return _path / name; }

private:
    std::filesystem::path _path;
};

// Starts the game headless-ready (offscreen video, dummy audio) with its standard output and error
// in `scratch`/stdout.txt and stderr.txt; returns the child's pid (or -1), which the caller reaps.
inline pid_t SpawnLinkfall(const std::vector<std::string>& args, const std::filesystem::path& scratch) {
    std::filesystem::path outFile = scratch / "stdout.txt", errFile = scratch / "stderr.txt";
    std::vector<std::string> argv{LINKFALL_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::vector<char*> raw;
        for (auto& a : argv) raw.push_back(a.data());
        raw.push_back(nullptr);
        execv(raw[0], raw.data());
        _exit(127);
    }
    return pid;
}

// Waits for a run started by SpawnLinkfall. A run that outlives `limit` is killed and reported
// (status 128 + SIGKILL), so that a hang fails its test quickly instead of holding the whole test
// run until CTest's own time-out.
inline RunResult ReapLinkfall(pid_t pid, const std::filesystem::path& scratch,
                              std::chrono::seconds limit = std::chrono::seconds(120)) {
    RunResult result;
    int wstatus = 0;
    bool killed = false;
    if (pid > 0) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        pid_t ended = 0;
        while ((ended = waitpid(pid, &wstatus, WNOHANG)) == 0 || (ended < 0 && errno == EINTR)) {
            if (std::chrono::steady_clock::now() >= deadline) {
                kill(pid, SIGKILL);
                killed = true;
                ended = waitpid(pid, &wstatus, 0);
                break;
            }
            usleep(2000);
        }
        if (ended == pid) result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    }
    result.out = ReadAll(scratch / "stdout.txt");
    result.err = ReadAll(scratch / "stderr.txt");
    if (killed) result.err += "\n[killed: still running after " + std::to_string(limit.count()) + " s]\n";
    return result;
}

inline RunResult RunLinkfall(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                             std::chrono::seconds limit = std::chrono::seconds(120)) {
    return ReapLinkfall(SpawnLinkfall(args, scratch), scratch, limit);
}

}  // namespace linkfall_test
