#include "boot/SaveOptions.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "progress/SaveFile.h"

namespace game {

namespace {

struct SavePaths {
    std::filesystem::path importFrom, exportTo;
    SaveFile::Records imported;  // read and checked before anything is opened
};

// Answers to the command line, like the runner's own: one line on standard error, no time stamp.
int Refuse(const char* option, const std::string& message) {
    std::fprintf(stderr, "linkfall: %s: %s\n", option, message.c_str());
    return 2;
}

}  // namespace

void AddSaveOptions(eng::AppHooks& hooks) {
    auto paths = std::make_shared<SavePaths>();
    auto store = [paths](std::filesystem::path SavePaths::*into) {
        return [paths, into](std::string_view value) -> std::optional<std::string> {
            if (value.empty()) return std::string("needs a file");
            (*paths).*into = std::filesystem::path(value);
            return std::nullopt;
        };
    };
    hooks.options.push_back({"--import-save", "FILE",
                             "replace the saved records with those of FILE (as --export-save writes it), then play",
                             store(&SavePaths::importFrom)});
    hooks.options.push_back({"--export-save", "FILE", "write the saved records to FILE as JSON and exit",
                             store(&SavePaths::exportTo)});
    // A refused import says so in one line and writes nothing, not even the log.
    hooks.checks.push_back([paths](const eng::Options&) -> std::optional<int> {
        if (paths->importFrom.empty()) return std::nullopt;
        if (auto error = SaveFile::Read(paths->importFrom, paths->imported)) return Refuse("--import-save", *error);
        return std::nullopt;
    });
    hooks.preStart.push_back([paths](const eng::Options&) -> std::optional<int> {
        if (paths->importFrom.empty()) return std::nullopt;
        if (auto error = SaveFile::Apply(paths->imported)) return Refuse("--import-save", *error);
        return std::nullopt;
    });
    hooks.preStart.push_back([paths](const eng::Options&) -> std::optional<int> {
        if (paths->exportTo.empty()) return std::nullopt;
        if (auto error = SaveFile::Export(paths->exportTo)) return Refuse("--export-save", *error);
        return 0;
    });
}

}  // namespace game
