#include "progress/GlobalDataMapper.h"

#include <array>

namespace game {

std::span<const RecordField<GlobalData>> RecordMapping<GlobalData>::Fields() {
    using G = GlobalData;
    static const std::array<RecordField<G>, 16> fields{{
        {"Id", &G::Id, 1, 1},
        {"Mute", &G::Mute},
        {"Dark", &G::Dark},
        {"FirstEntry", &G::FirstEntry},
        {"MaxValue", &G::MaxValue},
        {"ZeroDay", &G::ZeroDay},
        {"Progress1", &G::Progress1},
        {"Progress2", &G::Progress2},
        {"Progress3", &G::Progress3},
        {"Progress4", &G::Progress4},
        {"Progress5", &G::Progress5},
        {"PropDoubleNum", &G::PropDoubleNum},
        {"PropShuffleNum", &G::PropShuffleNum},
        {"PropFilterNum", &G::PropFilterNum},
        {"PropMultipleNum", &G::PropMultipleNum},
        {"NonePPStep", &G::NonePPStep},
    }};
    return fields;
}

}  // namespace game
