/*
 * Turns command-line arguments and an optional environment secret into checked server options. One
 * pass over the arguments splits off inline values, sorts names into flags and options with a
 * value, and stores each result. The first bad argument ends the pass with an error, and required
 * settings are checked only after it, so their order on the command line does not matter.
 */
#include "center_options.h"

#include <charconv>
#include <optional>
#include <string_view>

namespace center {

namespace {

std::optional<int> ParsePort(const std::string& text) {
  int port = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, port);
  // from_chars stops at the first character that is no digit, so "80x" fails because ptr is short
  // of the end. 70000 fits an int and is caught by the range check.
  if (text.empty() || ec != std::errc() || ptr != end || port < 0 || port > 65535) return std::nullopt;
  return port;
}

// An origin is what a browser sends in its Origin header: scheme, host and optional port, nothing
// after. A trailing slash or a path would never match, so it is refused rather than silently ignored.
bool IsOrigin(const std::string& text) {
  for (const std::string_view scheme : {"http://", "https://"}) {
    if (!text.starts_with(scheme)) continue;
    const std::string_view rest = std::string_view(text).substr(scheme.size());
    return !rest.empty() && rest.find_first_of("/?#* ") == std::string_view::npos;
  }
  return false;
}

}  // namespace

OptionsResult ParseCenterOptions(const std::vector<std::string>& args, const char* envSecret) {
  OptionsResult result;
  CenterOptions& options = result.options;
  bool secretGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> value;
    // Splits at the first equals sign, so "--secret=a=b" gives the value "a=b". "--host=" gives an
    // empty value, which differs from none and does not consume the next argument.
    if (const auto eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    const bool isFlag = name == "--help" || name == "-h" || name == "--closed";
    const bool takesValue = name == "--port" || name == "--host" || name == "--secret" || name == "--rules" ||
                            name == "--db" || name == "--allow-origin" || name == "--parent-pid";
    if (!isFlag && !takesValue) {
      result.error = name.starts_with("-") ? "unknown option " + name : "unexpected argument " + name;
      return result;
    }
    if (isFlag) {
      if (value) {
        result.error = "option " + name + " takes no value";
        return result;
      }
      if (name == "--closed") {
        options.closed = true;
      } else {
        options.help = true;
      }
      continue;
    }
    if (!value) {
      if (i + 1 >= args.size()) {
        result.error = "option " + name + " needs a value";
        return result;
      }
      // The next argument is taken as it stands, even if it begins with a dash, and the increment
      // keeps the loop from reading it as an option.
      value = args[++i];
    }
    if (name == "--port") {
      auto port = ParsePort(*value);
      if (!port) {
        result.error = "option --port needs a number from 0 to 65535";
        return result;
      }
      options.port = *port;
    } else if (name == "--parent-pid") {
      int pid = 0;
      const char* end = value->data() + value->size();
      auto [ptr, ec] = std::from_chars(value->data(), end, pid);
      // 0 is refused because parentPid uses it to mean no parent.
      if (value->empty() || ec != std::errc() || ptr != end || pid < 1) {
        result.error = "option --parent-pid needs a process id";
        return result;
      }
      options.parentPid = pid;
    } else if (name == "--host") {
      options.host = *value;
    } else if (name == "--secret") {
      options.secret = *value;
      // Remembers that the option was present, so an explicit empty secret is not replaced by the
      // environment's and ends in the error below.
      secretGiven = true;
    } else if (name == "--allow-origin") {
      if (!IsOrigin(*value)) {
        result.error = "option --allow-origin needs an origin such as http://127.0.0.1:8080";
        return result;
      }
      // Repeats add up here, while for the other options with a value the last one wins.
      options.allowOrigins.push_back(*value);
    } else if (name == "--rules") {
      options.rulesPath = *value;
    } else {
      // Only --db is left at this point. A name added to takesValue without its own branch would
      // land here and overwrite the database path.
      options.dbPath = *value;
    }
  }
  // Help works without a secret or rules, but an invalid argument anywhere has already returned
  // its error.
  if (options.help) return result;
  if (!secretGiven && envSecret) options.secret = envSecret;
  // With an empty secret the sign is a plain checksum anyone can compute.
  if (options.secret.empty()) {
    result.error = "option --secret is required (or set LINKFALL_CENTER_SECRET)";
  } else if (options.rulesPath.empty()) {
    result.error = "option --rules is required";
  } else if (options.host.empty() || options.dbPath.empty()) {
    result.error = options.host.empty() ? "option --host needs a value" : "option --db needs a value";
  }
  return result;
}

std::string CenterUsage() {
  return "usage: linkfall-center --rules FILE [--secret TEXT] [options]\n"
         "\n"
         "Reference cash-out center server for Linkfall.\n"
         "\n"
         "  --rules FILE   rule configuration answered by POST /v1/rule/get (required)\n"
         "  --secret TEXT  signing secret shared with the game (else LINKFALL_CENTER_SECRET)\n"
         "  --host HOST    address to listen on (default 127.0.0.1)\n"
         "  --port N       port to listen on (default 8787; 0 picks a free one)\n"
         "  --db FILE      SQLite file for reviews and analytics (default :memory:)\n"
         "  --closed       answer rule requests with code 1 (center closed)\n"
         "  --allow-origin ORIGIN\n"
         "                 let pages from ORIGIN call the center from a browser (repeatable)\n"
         "  --parent-pid N stop when process N, the one that started the server, ends\n"
         "  --help         show this text\n";
}

}  // namespace center
