/*
 * Runs an external server program as a child process for as long as one object lives. The
 * constructor spawns the binary with its standard output on a pipe, blocks until the first line
 * arrives and takes the port from it, so Url() is usable as soon as construction returns. The
 * destructor kills and reaps the child. Copying is deleted because two owners would kill and wait
 * for the same process id.
 */
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace zavtest {

// The reference center server `linkfall-center` as a child process on a free loopback port.
class ReferenceServer {
public:
    ReferenceServer(const std::string& binary, const std::string& rules, const std::string& secret,
                    std::vector<std::string> extra = {}, bool quiet = false) {
        std::vector<std::string> args{binary, "--rules", rules, "--secret", secret, "--port", "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        // These pointers lead into the strings of `args`, so `args` must not change from here on
        // and must outlive the posix_spawn call.
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        if (pipe(out) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        // Its log has a line per request.
        if (quiet) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        int rc = posix_spawn(&_pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent has to drop its own write end. Otherwise a child that exits without printing
        // a line would never cause an end of file, and the read loop below would block for good.
        close(out[1]);
        if (rc != 0) {
            close(out[0]);
            throw std::runtime_error("cannot start " + binary + ": " + std::strerror(rc));
        }
        // "listening on 127.0.0.1:PORT"
        std::string line;
        // Reading one byte at a time stops exactly at the newline. An early end of file also ends
        // the loop, and the prefix check then turns the empty or partial line into an exception.
        char c = 0;
        while (read(out[0], &c, 1) == 1 && c != '\n') line.push_back(c);
        close(out[0]);
        size_t colon = line.rfind(':');
        if (!line.starts_with("listening on ") || colon == std::string::npos)
            throw std::runtime_error("linkfall-center did not start: \"" + line + "\"");
        _url = "http://127.0.0.1:" + line.substr(colon + 1);
    }
    ~ReferenceServer() {
        // Its database is in memory; a gentle stop would wait for the client's idle connections.
        kill(_pid, SIGKILL);
        int status = 0;
        // Reaps the killed child, so that no zombie process stays behind for each server a test
        // run starts.
        waitpid(_pid, &status, 0);
    }
    ReferenceServer(const ReferenceServer&) = delete;
    ReferenceServer& operator=(const ReferenceServer&) = delete;

    const std::string& Url() const { return _url; }

private:
    pid_t _pid = -1;
    std::string _url;
};

}  // namespace zavtest
