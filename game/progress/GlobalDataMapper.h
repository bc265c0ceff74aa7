/*
 * Specialises the record mapping for GlobalData: a field table, and a whole-record check that
 * accepts everything.
 */
#pragma once
#include <span>
#include <vector>

#include "plugins/persist/BsonMapper.h"
#include "progress/GlobalData.h"

namespace game {

template <>
struct RecordMapping<GlobalData> {
    static std::span<const RecordField<GlobalData>> Fields();
    static void CheckRecord(GlobalData&, ReadMode, std::vector<FieldIssue>&) {}
};

}  // namespace game
