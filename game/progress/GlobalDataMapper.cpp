/*
 * Lists how each GlobalData member is named in a stored document and, for the numeric ones, the
 * bounds it must keep. A new member of the record needs a row here as well as a larger array size.
 */
#include "progress/GlobalDataMapper.h"

#include <array>

#include "core/ConstGame.h"
#include "progress/ProgressLimits.h"

namespace game {

namespace {
using Limits = ProgressLimits;
}

std::span<const RecordField<GlobalData>> RecordMapping<GlobalData>::Fields() {
    using G = GlobalData;
    // Static because the returned span only points at the array; a local one would be gone by the
    // time the caller read it.
    static const std::array<RecordField<G>, 16> fields{{
        {"Id", &G::Id, 1, 1},
        {"Mute", &G::Mute},
        {"Dark", &G::Dark},
        {"FirstEntry", &G::FirstEntry},
        {"MaxValue", &G::MaxValue, 1, ConstGame::MaxLabelledValue + 1},
        {"ZeroDay", &G::ZeroDay, 0},
        {"Progress1", &G::Progress1},
        {"Progress2", &G::Progress2},
        {"Progress3", &G::Progress3},
        {"Progress4", &G::Progress4},
        {"Progress5", &G::Progress5},
        {"PropDoubleNum", &G::PropDoubleNum, 0, Limits::MaxCount},
        {"PropShuffleNum", &G::PropShuffleNum, 0, Limits::MaxCount},
        {"PropFilterNum", &G::PropFilterNum, 0, Limits::MaxCount},
        {"PropMultipleNum", &G::PropMultipleNum, 0, Limits::MaxCount},
        {"NonePPStep", &G::NonePPStep, 0, Limits::MaxCount},
    }};
    return fields;
}

}  // namespace game
