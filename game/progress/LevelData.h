#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace game {

// The player's progress within the game: one document with id 1 in the collection "LevelData".
struct LevelData {
    static constexpr const char* CollectionName = "LevelData";

    int32_t Id = 1;
    int32_t Level = 1;
    int32_t LevelStep = 0;
    double Score = 0;
    int32_t MinValue = 1;
    int32_t MaxValue = 6;
    int32_t Multiple = 1;
    // Board values and node kinds by cell (x + 5y); unset until the first board is made.
    std::optional<std::vector<int32_t>> Data;
    std::optional<std::vector<int32_t>> NodeStateS;
    int32_t ShufflePropCount = 0;
    int32_t FilterPropCount = 0;
    int32_t DoublePropCount = 0;
    int32_t MultiplePropCount = 0;

    bool operator==(const LevelData&) const = default;
};

}  // namespace game
