#pragma once
#include <stdexcept>
#include <string>

namespace eng {

// Why an asset could not be loaded or instantiated. The message always starts with the key, so a
// log line tells which file to fix: `asset "Assets/Asset/Prefab/Game/Node.prefab": file not found`.
class AssetError : public std::runtime_error {
public:
    AssetError(std::string key, std::string problem)
        : std::runtime_error("asset \"" + key + "\": " + problem), _key(std::move(key)), _problem(std::move(problem)) {}
    const std::string& Key() const { return _key; }
    const std::string& Problem() const { return _problem; }

private:
    std::string _key;
    std::string _problem;
};

}  // namespace eng
