#pragma once
#include <variant>
#include <vector>

#include "engine/core/Math.h"
#include "handler/Croods.h"
#include "handler/ICommandData.h"

namespace game {

// A touch sample in world units; an ended touch carries ConstGame::ErrorPosition with z 0.
struct TouchCommand final : ICommandData {
    eng::Vec3 Position;
    TouchCommand() = default;
    TouchCommand(CState state, eng::Vec3 position) : Position(position), _state(state) {}
    CState State() const override { return _state; }

private:
    CState _state = CState::BeganTouch;
};

// A chain edit: the cell that joined (Connected) or left (Unconnected); ErrorCrood for Selected.
struct ConnectCommand final : ICommandData {
    eng::Int2 Crood;
    ConnectCommand() = default;
    ConnectCommand(CState state, eng::Int2 crood) : Crood(crood), _state(state) {}
    CState State() const override { return _state; }

private:
    CState _state = CState::Connected;
};

// The released chain, in the order it was drawn.
struct MergeCommand final : ICommandData {
    game::Croods Croods;
    MergeCommand() = default;
    explicit MergeCommand(game::Croods croods) : Croods(std::move(croods)) {}
    CState State() const override { return CState::Merge; }
};

// The cells a merge or a filter emptied.
struct FallCommand final : ICommandData {
    game::Croods Croods;
    FallCommand() = default;
    explicit FallCommand(game::Croods croods) : Croods(std::move(croods)) {}
    CState State() const override { return CState::Fall; }
};

struct ShufflePropCommand final : ICommandData {
    CState State() const override { return CState::PropShuffle; }
};

// The ball value the filter removes.
struct FilterPropCommand final : ICommandData {
    int Filter = 0;
    FilterPropCommand() = default;
    explicit FilterPropCommand(int filter) : Filter(filter) {}
    CState State() const override { return CState::PropFilter; }
};

struct DoublePropCommand final : ICommandData {
    CState State() const override { return CState::PropDouble; }
};

struct HitCommand final : ICommandData {
    CState State() const override { return CState::Hit; }
};

// The bookkeeping of one merge: chain length, the merged value, the score before the multiplier,
// the merged cell and whether a reward ball was in the chain.
struct PostCommand final : ICommandData {
    int Len = 0;
    int P = 0;
    double Score = 0;
    eng::Int2 Crood;
    bool IsShowLevelPP = false;
    PostCommand() = default;
    PostCommand(int len, int p, double score, eng::Int2 crood, bool isShowLevelPP)
        : Len(len), P(p), Score(score), Crood(crood), IsShowLevelPP(isShowLevelPP) {}
    CState State() const override { return CState::Post; }
};

// One queue slot holds any record by value.
using CommandData = std::variant<TouchCommand, ConnectCommand, MergeCommand, FallCommand, ShufflePropCommand,
                                 FilterPropCommand, DoublePropCommand, HitCommand, PostCommand>;

inline CState StateOf(const CommandData& data) {
    return std::visit([](const ICommandData& record) { return record.State(); }, data);
}

}  // namespace game
