#pragma once
#include <cstdint>

namespace game {

// Everything about the player that is not tied to the board: one document with id 1 in the
// collection "GlobalData".
struct GlobalData {
    static constexpr const char* CollectionName = "GlobalData";

    int32_t Id = 1;
    bool Mute = false;
    bool Dark = true;
    bool FirstEntry = true;
    int32_t MaxValue = 6;
    int64_t ZeroDay = 0;  // a local midnight in seconds; 0: never set
    bool Progress1 = false;
    bool Progress2 = false;
    bool Progress3 = false;
    bool Progress4 = false;
    bool Progress5 = false;
    int32_t PropDoubleNum = 0;
    int32_t PropShuffleNum = 0;
    int32_t PropFilterNum = 0;
    int32_t PropMultipleNum = 0;
    int32_t NonePPStep = 0;

    bool operator==(const GlobalData&) const = default;
};

}  // namespace game
