#pragma once
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "stage/CroodSet.h"

namespace game {

class Node;

// Cells and values of the board. Off-board cells read as value 0 and never raise an error.
class IStageMatrix {
public:
    virtual ~IStageMatrix() = default;
    // One group of linkable balls for the hint, or nothing when no move is possible.
    virtual std::optional<CroodSet> GetHitCrood() = 0;
    virtual int GetValue(eng::Int2 crood) = 0;
    virtual int GetValue(eng::Vec2 pos) = 0;
    // Adds `p` to every cell's stored value; the balls are not redrawn.
    virtual void SetAllValues(int p) = 0;
    virtual bool IsValidCrood(int x, int y) = 0;
    virtual bool IsValidCrood(eng::Int2 crood) = 0;
    virtual bool IsValidPosition(eng::Vec2 pos) = 0;
    virtual int GetMatrixIdx(int x, int y) = 0;
    virtual int GetMatrixIdx(eng::Int2 crood) = 0;
    virtual eng::Int2 GetCrood(int matrixIdx) = 0;
    // The cell whose touch circle holds the point, or ErrorCrood.
    virtual eng::Int2 GetCrood(eng::Vec2 pos) = 0;
    virtual eng::Int2 GetCrood(const Node* node) = 0;
    virtual eng::Vec3 GetPosition(eng::Int2 crood) = 0;
    virtual eng::Vec3 GetPosition(const Node* node) = 0;
    // Row by row from the bottom, left to right.
    virtual std::vector<eng::Int2> GetCroodsByValue(int value) = 0;
    virtual bool CanConnect(eng::Int2 start, eng::Int2 end) = 0;
    // The smallest value on the board, never above 1.
    virtual int GetMinValue() = 0;
    // The largest value on the board, never below 6.
    virtual int GetMaxValue() = 0;
    virtual void SaveMatrix() = 0;
    virtual int RandomValue(int x, int y, bool noConnect) = 0;
};

}  // namespace game
