#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace eng {

// A font file (TTF/OTF) kept in memory; the text renderer opens it at the sizes it needs
// (TTF_OpenFontRW over Bytes()), so one load serves every size.
class FontAsset {
public:
    FontAsset(std::filesystem::path file, std::string bytes) : _file(std::move(file)), _bytes(std::move(bytes)) {}
    const std::filesystem::path& File() const { return _file; }
    std::string_view Bytes() const { return _bytes; }

private:
    std::filesystem::path _file;
    std::string _bytes;
};

}  // namespace eng
