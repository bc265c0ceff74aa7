/*
 * Gives a test its own directory for the life of one object, with static helpers that read and
 * write whole files as raw bytes and list entries by prefix. The constructor throws when no folder
 * can be made, so a finished object has a real path and the destructor needs no check.
 */
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "linkfall-test-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so the path is taken from the string only
        // afterwards.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder");
        _path = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(_path, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& Path() const { return _path; }
    std::filesystem::path operator/(const std::string& name) const { return _path / name; }

    static std::string ReadBytes(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        // A file that cannot be opened reads as an empty string.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    // The entries of `dir` whose names begin with `prefix`.
    static std::vector<std::filesystem::path> Named(const std::filesystem::path& dir, const std::string& prefix) {
        std::vector<std::filesystem::path> found;
        // Looks at the folder's direct entries only, in no particular order.
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
        return found;
    }

private:
    std::filesystem::path _path;
};
