#include <csignal>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "center_options.h"
#include "center_server.h"
#include "center_store.h"
#include "rule_book.h"

namespace {

std::string HostPort(const std::string& host, int port) {
  const bool ipv6 = host.find(':') != std::string::npos;
  return (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const center::OptionsResult parsed = center::ParseCenterOptions(args, std::getenv("LINKFALL_CENTER_SECRET"));
  if (!parsed.error.empty()) {
    std::cerr << "linkfall-center: " << parsed.error << '\n';
    return 2;
  }
  const center::CenterOptions& options = parsed.options;
  if (options.help) {
    std::cout << center::CenterUsage();
    return 0;
  }

  // A client that hangs up mid-answer must not end the server.
  std::signal(SIGPIPE, SIG_IGN);
  // Blocked before any thread starts, so every worker inherits the mask and only sigwait sees them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  if (options.parentPid) {
    // A development server must not outlive the run that started it, even one killed without a
    // chance to clean up: the kernel sends SIGTERM when the parent ends. A parent that ended before
    // this line shows as a different parent id.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != options.parentPid) {
      std::cerr << "linkfall-center: process " << options.parentPid << " is not running this server\n";
      return 1;
    }
  }

  try {
    const center::RuleBook rules = center::RuleBook::FromFile(options.rulesPath);
    center::CenterStore store(options.dbPath);
    center::CenterServer server({.secret = options.secret, .closed = options.closed, .nowMs = {}, .log = {},
                                 .allowedOrigins = options.allowOrigins}, rules,
                                store);
    const int port = server.Start(options.host, options.port);
    std::cout << "listening on " << HostPort(options.host, port) << std::endl;
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.Stop();
  } catch (const std::exception& e) {
    std::cerr << "linkfall-center: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
