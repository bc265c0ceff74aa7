// Runs the built linkfall-center executable as a child process: option errors, start-up line,
// serving, and a clean stop on SIGTERM with an idle connection still open.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "center_test_bodies.h"
#include "scratch_folder.h"
#include "sign_check.h"

extern char** environ;

namespace center {
namespace {

using testing_bodies::kSecret;

// Owns one running process and the read ends of its output pipes. The constructor starts it, and
// Wait collects it; the destructor kills it if nobody has waited, so a failed assertion leaves no
// server behind.
class Child {
 public:
  // `secretEnv` null removes LINKFALL_CENTER_SECRET from the child's environment.
  Child(const std::vector<std::string>& args, const char* secretEnv) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      // Drops any value inherited from the shell that runs the tests, so the child sees just the
      // one given here or none.
      if (!std::string(*e).starts_with("LINKFALL_CENTER_SECRET=")) env.emplace_back(*e);
    }
    if (secretEnv) env.push_back(std::string("LINKFALL_CENTER_SECRET=") + secretEnv);
    std::vector<std::string> argv{CENTER_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());

    int out[2];
    int err[2];
    if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error(std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    // The pointer arrays are temporaries that live until the end of this statement, which is long
    // enough because the new process gets its own copy. The call returns its error number instead
    // of setting errno.
    const int rc = posix_spawn(&_pid, argv[0].c_str(), &actions, nullptr, Pointers(argv).data(), Pointers(env).data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its copies of the write ends, or reading to the end of the output
    // would wait forever even after the child has exited.
    close(out[1]);
    close(err[1]);
    _out = out[0];
    _err = err[0];
    if (rc != 0) throw std::runtime_error(std::string("cannot start ") + CENTER_BINARY + ": " + std::strerror(rc));
  }
  ~Child() {
    // Positive only while the child has not been waited for.
    if (_pid > 0) {
      kill(_pid, SIGKILL);
      Wait();
    }
    close(_out);
    close(_err);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Reads one byte at a time so that nothing after the newline is taken from the pipe. Blocks
  // until a line arrives and returns what it has if the output ends first.
  std::string ReadLine() {
    std::string line;
    char c = 0;
    while (read(_out, &c, 1) == 1 && c != '\n') line.push_back(c);
    return line;
  }
  // Blocks until the child has closed its stderr, in practice until it exits, so call it only for
  // a child that ends by itself or has been signalled.
  std::string Stderr() { return ReadAll(_err); }
  void Signal(int signal) { kill(_pid, signal); }
  // Exit status, or 128 + signal when killed.
  int Wait() {
    int status = 0;
    waitpid(_pid, &status, 0);
    // Marks the child as collected. The system may reuse its number, and the destructor must not
    // signal a stranger.
    _pid = -1;
    // A child that SIGTERM simply killed would give 128 + 15 = 143, so a result of 0 proves that
    // it handled the signal and left on its own.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  // The pointers lead into the given texts, which must stay alive and unchanged while they are
  // used. The closing null marks the end of the list.
  static std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& t : texts) pointers.push_back(t.data());
    pointers.push_back(nullptr);
    return pointers;
  }
  static std::string ReadAll(int fd) {
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    return text;
  }

  pid_t _pid = -1;
  int _out = -1;
  int _err = -1;
};

TEST(LinkfallCenterBinaryTest, ServesOnAFreePortAndStopsOnSigterm) {
  Child child({"--rules", CENTER_SAMPLE_RULES, "--port", "0"}, kSecret);
  // Also serves as the wait for start-up: the line names the port that replaced the requested 0,
  // so no request can be sent before it has been read.
  const std::string line = child.ReadLine();
  const std::string prefix = "listening on 127.0.0.1:";
  ASSERT_TRUE(line.starts_with(prefix)) << line;
  const int port = std::stoi(line.substr(prefix.size()));

  httplib::Client client("127.0.0.1", port);
  // The game's HTTP client keeps its connection open; the stop must not hang on it.
  client.set_keep_alive(true);
  const std::string body = testing_bodies::RuleRequestBody().dump();
  // Signed with the secret from the environment, since no --secret was given.
  const auto res = client.Post("/v1/rule/get", {{"sign", SignOf(body, kSecret)}}, body, "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(Json::parse(res->body)["state"]["code"], 0);

  child.Signal(SIGTERM);
  EXPECT_EQ(child.Wait(), 0);
  const std::string log = child.Stderr();
  // Compares the whole output, so any extra line on stderr fails the test; the start-up line went
  // to stdout.
  EXPECT_EQ(log, "POST /v1/rule/get 200 code=0\n");
  EXPECT_EQ(log.find(kSecret), std::string::npos);
}

TEST(LinkfallCenterBinaryTest, AnswersPreflightOfAnAllowedOrigin) {
  Child child({"--rules", CENTER_SAMPLE_RULES, "--port", "0", "--allow-origin", "http://127.0.0.1:8080"}, kSecret);
  const std::string line = child.ReadLine();
  // The port follows the last colon of the start-up line.
  ASSERT_NE(line.rfind(':'), std::string::npos) << line;
  httplib::Client client("127.0.0.1", std::stoi(line.substr(line.rfind(':') + 1)));
  const auto res = client.Options("/v1/cash/review", {{"Origin", "http://127.0.0.1:8080"},
                                                      {"Access-Control-Request-Method", "POST"}});
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 204);
  EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), "http://127.0.0.1:8080");
  child.Signal(SIGTERM);
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_EQ(child.Stderr(), "OPTIONS /v1/cash/review 204 code=-\n");
}

TEST(LinkfallCenterBinaryTest, ReviewsSurviveARestartOnTheSameDatabase) {
  const testing_files::ScratchFolder folder;
  const std::string db = folder.File("center.db");
  const std::string body = testing_bodies::ReviewBody().dump();
  std::vector<long long> ids;
  for (int run = 0; run < 2; ++run) {
    // The option and the environment name different secrets. The request signed with kSecret is
    // accepted, which shows that the option wins.
    Child child({"--rules", CENTER_SAMPLE_RULES, "--port", "0", "--db", db, "--secret", kSecret}, "other-secret");
    const std::string line = child.ReadLine();
    ASSERT_NE(line.rfind(':'), std::string::npos) << line;
    httplib::Client client("127.0.0.1", std::stoi(line.substr(line.rfind(':') + 1)));
    const auto res = client.Post("/v1/cash/review", {{"sign", SignOf(body, kSecret)}}, body, "application/json");
    ASSERT_TRUE(res);
    ids.push_back(std::stoll(Json::parse(res->body)["data"]["review_id"].get<std::string>()));
    // SIGINT must end the server as cleanly as SIGTERM does in the other tests.
    child.Signal(SIGINT);
    EXPECT_EQ(child.Wait(), 0);
  }
  // Both runs used the same file, so the second process had to continue after the ids of the
  // first.
  EXPECT_GT(ids[1], ids[0]);
}

// In these cases exit code 2 stands for a wrong command line and 1 for a start that failed
// although the options were well formed.
struct FailingStartCase {
  const char* name;
  std::vector<std::string> args;
  int exitCode;
  const char* message;
};

void PrintTo(const FailingStartCase& c, std::ostream* os) { *os << c.name; }

class FailingStartTest : public testing::TestWithParam<FailingStartCase> {};

TEST_P(FailingStartTest, ExitsWithOneLineOnStderr) {
  const FailingStartCase& c = GetParam();
  // Null keeps the secret out of the environment; otherwise no_secret could find one there and
  // start a server.
  Child child(c.args, nullptr);
  // Reading to the end before waiting means the child has finished writing, and its pipe cannot
  // fill up and block it.
  const std::string err = child.Stderr();
  EXPECT_EQ(child.Wait(), c.exitCode);
  EXPECT_EQ(err, std::string("linkfall-center: ") + c.message + "\n");
}

// The case not_the_parent relies on the tests themselves not running as process 1, since the
// child's real parent is the test process.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailingStartTest,
    testing::Values(FailingStartCase{"unknown_option", {"--rules", CENTER_SAMPLE_RULES, "--secret", "s", "--fast"}, 2,
                                     "unknown option --fast"},
                    FailingStartCase{"no_secret", {"--rules", CENTER_SAMPLE_RULES}, 2,
                                     "option --secret is required (or set LINKFALL_CENTER_SECRET)"},
                    FailingStartCase{"missing_rules_file", {"--rules", "/nonexistent/rules.json", "--secret", "s"}, 1,
                                     "cannot read rules file /nonexistent/rules.json"},
                    FailingStartCase{"not_the_parent",
                                     {"--rules", CENTER_SAMPLE_RULES, "--secret", "s", "--port", "0", "--parent-pid", "1"},
                                     1, "process 1 is not running this server"},
                    FailingStartCase{"unusable_db", {"--rules", CENTER_SAMPLE_RULES, "--secret", "s", "--db",
                                                     "/nonexistent/center.db", "--port", "0"},
                                     1, "cannot open database /nonexistent/center.db: unable to open database file"}),
    [](const testing::TestParamInfo<FailingStartCase>& info) { return std::string(info.param.name); });

// Whether `pid` is a live process (a zombie waiting for a reaper counts as ended).
bool Running(pid_t pid) {
  // Linux removes this file once the process has been collected, so failing to read it means the
  // process has ended.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return false;
  // The command name stands in parentheses and may itself contain a closing one, so the last match
  // is used. In "123 (name) S 1" the state letter S is two characters after it, and the process
  // counts as running.
  const auto close = text.rfind(") ");
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z' && text[close + 2] != 'X';
}

// Three processes take part: the test, a forked middle process and the server that the middle one
// starts. The pipe brings the server's pid back to the test, which then kills the middle process
// and watches whether the server follows.
TEST(LinkfallCenterBinaryTest, EndsWhenTheParentThatNamedItIsKilled) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t middle = fork();
  if (middle == 0) {
    // The parent: starts the server naming itself, then waits to be killed without a chance to clean up.
    std::string self = std::to_string(getpid());
    std::vector<std::string> args{CENTER_BINARY, "--rules", CENTER_SAMPLE_RULES, "--secret", kSecret,
                                  "--port", "0", "--parent-pid", self};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    // _exit skips the cleanup of the copied test program, which belongs to the original process.
    if (pipe(out) != 0) _exit(1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    pid_t server = 0;
    if (posix_spawn(&server, argv[0], &actions, nullptr, argv.data(), environ) != 0) server = -1;
    // Without this the read loop below would not see the end of the output if the server quit
    // before printing its line.
    close(out[1]);
    // Reported once it listens, so that the kill below finds it running under this parent.
    char c = 0;
    while (server > 0 && read(out[0], &c, 1) == 1 && c != '\n') {
    }
    (void)!write(fds[1], &server, sizeof server);
    // Keeps the parent alive until it is killed; pause returns after a handled signal, hence the
    // loop.
    for (;;) pause();
  }
  // With the test's own write end closed, the read below returns 0 instead of hanging if the
  // middle process dies before reporting.
  close(fds[1]);
  pid_t server = 0;
  ASSERT_EQ(read(fds[0], &server, sizeof server), static_cast<ssize_t>(sizeof server));
  close(fds[0]);
  ASSERT_GT(server, 0);
  // SIGKILL cannot be caught, so the middle process has no chance to pass anything on and the
  // server must notice by itself. The server is not a child of the test and cannot be waited for,
  // so its state is polled, up to 3000 times 10 ms, or about 30 seconds.
  kill(middle, SIGKILL);
  waitpid(middle, nullptr, 0);
  // Generous: only a server that never ends fails this.
  for (int i = 0; i < 3000 && Running(server); ++i) usleep(10000);
  EXPECT_FALSE(Running(server));
  // Cleans up after a failure so that the server does not outlive the test run.
  if (Running(server)) kill(server, SIGKILL);
}

TEST(LinkfallCenterBinaryTest, HelpPrintsUsage) {
  // Neither rules nor a secret are given, so help has to be handled before the required options
  // are checked.
  Child child({"--help"}, nullptr);
  const std::string first = child.ReadLine();
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_TRUE(first.starts_with("usage: linkfall-center")) << first;
}

}  // namespace
}  // namespace center
