#pragma once

#include <string>
#include <vector>

namespace center {

struct CenterOptions {
  std::string host = "127.0.0.1";
  int port = 8787;  // 0 lets the system pick a free port
  std::string secret;
  std::string rulesPath;
  std::string dbPath = ":memory:";
  bool closed = false;
  // Page origins ("https://host[:port]") whose scripts may call the center from a browser.
  std::vector<std::string> allowOrigins;
  int parentPid = 0;  // 0: none; else the server ends with this process, its parent
  bool help = false;
};

struct OptionsResult {
  CenterOptions options;
  std::string error;  // one line naming the bad option; empty when the options are usable
};

// `args` excludes the program name. `envSecret` is LINKFALL_CENTER_SECRET (null when unset);
// --secret wins over it.
OptionsResult ParseCenterOptions(const std::vector<std::string>& args, const char* envSecret);

std::string CenterUsage();

}  // namespace center
