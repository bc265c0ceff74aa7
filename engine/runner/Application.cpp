#include "engine/runner/Application.h"

#include <cstdio>
#include <memory>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/runner/Engine.h"
#include "engine/runner/Script.h"
#ifdef __EMSCRIPTEN__
#include "engine/web/BrowserLoop.h"
#endif

namespace eng {

namespace {

// Problems found before the program really starts are one line on standard error, with no time
// stamp: they are answers to the command line, not log lines.
int Fail(std::string message) {
    for (char& c : message)
        if (c == '\n' || c == '\r') c = ' ';
    std::fprintf(stderr, "linkfall: %s\n", message.c_str());
    return 2;
}

std::string Quoted(const std::filesystem::path& p) {
    std::string quoted(1, '\'');
    quoted.append(p.string()).push_back('\'');
    return quoted;
}

// Scripts are typed by people; anything this large is a wrong path (a device, a log), not a script.
constexpr size_t MaxScriptBytes = 1 << 20;

std::optional<std::string> ReadText(const std::filesystem::path& file, std::string& text) {
    if (auto failed = ReadRegularFile(file, MaxScriptBytes, text)) return failed->message;
    return std::nullopt;
}

// The terminal gets warnings and errors unless asked for more; the log file always gets every line,
// and the terminal says where it is whenever it shows less. Without a log file the terminal is
// where every line goes.
void QuietTerminal(const Options& options, const std::filesystem::path* logFile) {
    constexpr const char* key = "log.level";
    Settings::Known(key);
    log::Level level = log::Level::Warning;
    if (Settings::Has(key)) {
        const std::string name = Settings::GetString(key);
        if (auto parsed = log::ParseLevel(name))
            level = *parsed;
        else
            log::Warning("setting log.level: expected \"info\", \"warning\" or \"error\", not \"" + name + "\"");
    }
    if (options.verbose || !logFile) level = log::Level::Info;
    log::SetStderrLevel(level);
    if (level != log::Level::Info) std::fprintf(stderr, "linkfall: the full log is in %s\n", logFile->c_str());
}

int Run(int argc, char** argv, const AppHooks& hooks) {
    OptionParser parser;
    for (const auto& option : hooks.options) parser.Add(option);
    Options options;
    if (auto error = parser.Parse(argc, argv, options)) return Fail(*error);
    if (options.help) {
        std::fputs(parser.Usage().c_str(), stdout);
        return 0;
    }
#ifdef __EMSCRIPTEN__
    web::FitScreenToCanvas(argc, argv, options);
#endif

    // Everything the command line names is checked before anything is written or opened, so a
    // mistake costs nothing.
    std::vector<ScriptCommand> script;
    if (!options.script.empty()) {
        std::string text;
        if (auto error = ReadText(options.script, text))
            return Fail("cannot read the script " + Quoted(options.script) + ": " + *error);
        ParsedScript parsed = ParseScript(text);
        if (parsed.error) return Fail("script " + Quoted(options.script) + " " + parsed.error->ToString());
        script = std::move(parsed.commands);
    }
    if (!options.settings.empty()) {
        try {
            Settings::Load(options.settings);
        } catch (const SettingsError& e) {
            return Fail(e.what());
        }
    }
    if (!options.assetsDir.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_directory(options.assetsDir, ec))
            return Fail("bad value for --assets: " + Quoted(options.assetsDir) + " (not a folder)");
        Platform::SetAssetsDir(options.assetsDir);
    }
    for (const auto& check : hooks.checks)
        if (auto status = check(options)) return *status;
    // The data folder is the first thing made: a refused argument leaves the disk as it was.
    std::filesystem::path dataDir = options.dataDir.empty() ? Platform::DefaultDataDir() : options.dataDir;
    if (dataDir.empty()) return Fail("no data folder could be found; give one with --data-dir DIR");
    std::string error;
    if (!Platform::SetDataDir(dataDir, &error))
        return Fail("bad value for --data-dir: " + Quoted(dataDir) + " (" + error + ")");

    const std::filesystem::path logFile = Platform::DataDir() / "linkfall.log";
    QuietTerminal(options, log::OpenFile(logFile) ? &logFile : nullptr);
    if (options.seed) Rng().Seed(*options.seed);
    log::Info("linkfall " + std::string(Platform::Version()) + ", data " + Platform::DataDir().string() +
              ", assets " + Platform::AssetsDir().string() + ", seed " + std::to_string(Rng().SeedValue()));

    for (const auto& hook : hooks.preStart)
        if (auto status = hook(options)) {
            log::CloseFile();
            return *status;
        }

    auto engine = std::make_unique<Engine>(options);
    if (auto failure = engine->Init()) {
        log::Error(*failure);
        log::CloseFile();
        return 2;
    }
    if (hooks.registerScenes) hooks.registerScenes();
    if (!options.script.empty()) engine->SetScript(std::move(script), hooks.onScriptEnd);
    engine->Start();
#ifdef __EMSCRIPTEN__
    // The browser runs the frames once main has returned; the engine lives on with the page.
    web::RunInBrowser(std::move(engine));
    return 0;
#else
    int status = engine->Run();
    status = engine->Finish(status);
    engine->Shutdown();
    log::CloseFile();
    return status;
#endif
}

}  // namespace

int RunApplication(int argc, char** argv, const AppHooks& hooks) {
    // Whatever escapes (a hook's bug, a failing scene registration) ends the program with a line
    // that says so instead of an abort; the engine has shut down on the way out.
    try {
        return Run(argc, argv, hooks);
    } catch (const std::exception& e) {
        log::Error(std::string("linkfall: unexpected error: ") + e.what());
    } catch (...) {
        log::Error("linkfall: unexpected error");
    }
    log::CloseFile();
    return 2;
}

}  // namespace eng
