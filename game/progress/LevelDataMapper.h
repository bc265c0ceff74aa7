#pragma once
#include <span>
#include <vector>

#include "plugins/persist/BsonMapper.h"
#include "progress/LevelData.h"

namespace game {

template <>
struct RecordMapping<LevelData> {
    static std::span<const RecordField<LevelData>> Fields();
    // `MinValue` must not be above `MaxValue`: an import is refused, a stored record gets both back
    // to their defaults.
    static void CheckRecord(LevelData& record, ReadMode mode, std::vector<FieldIssue>& issues);
};

}  // namespace game
