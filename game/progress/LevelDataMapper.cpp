#include "progress/LevelDataMapper.h"

#include <array>

#include "core/ConstGame.h"
#include "progress/ProgressLimits.h"

namespace game {

namespace {
using Limits = ProgressLimits;
}

std::span<const RecordField<LevelData>> RecordMapping<LevelData>::Fields() {
    using L = LevelData;
    static const std::array<RecordField<L>, 13> fields{{
        {"Id", &L::Id, 1, 1},
        {"Level", &L::Level, 1, Limits::MaxLevel},
        // The level bar holds at most LevelPassCount; a step past it could never be passed.
        {"LevelStep", &L::LevelStep, 0, ConstGame::LevelPassCount},
        {"Score", &L::Score, 0},
        // New balls are dealt from MinValue to MaxValue - 1: below 1 they would be empty cells, and
        // past the largest labelled value they could not be shown.
        {"MinValue", &L::MinValue, 1, ConstGame::MaxLabelledValue},
        {"MaxValue", &L::MaxValue, 1, ConstGame::MaxLabelledValue + 1},
        {"Multiple", &L::Multiple, 1, Limits::MaxMultiple},
        {"Data", &L::Data, 0, ConstGame::MaxLabelledValue, ConstGame::CellCount},
        {"NodeStateS", &L::NodeStateS, 0, 2, ConstGame::CellCount},
        {"ShufflePropCount", &L::ShufflePropCount, 0, Limits::MaxCount},
        {"FilterPropCount", &L::FilterPropCount, 0, Limits::MaxCount},
        {"DoublePropCount", &L::DoublePropCount, 0, Limits::MaxCount},
        {"MultiplePropCount", &L::MultiplePropCount, 0, Limits::MaxCount},
    }};
    return fields;
}

void RecordMapping<LevelData>::CheckRecord(LevelData& record, ReadMode mode, std::vector<FieldIssue>& issues) {
    if (record.MinValue <= record.MaxValue) return;
    std::string problem =
        std::to_string(record.MinValue) + " is above MaxValue " + std::to_string(record.MaxValue);
    if (mode == ReadMode::Import) {
        issues.push_back({"LevelData.MinValue", problem, ""});
        return;
    }
    const LevelData defaults{};
    issues.push_back({"LevelData.MinValue", problem, "set to " + std::to_string(defaults.MinValue)});
    issues.push_back({"LevelData.MaxValue", "below MinValue", "set to " + std::to_string(defaults.MaxValue)});
    record.MinValue = defaults.MinValue;
    record.MaxValue = defaults.MaxValue;
}

}  // namespace game
