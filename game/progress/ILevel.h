#pragma once
#include <utility>
#include <vector>

namespace game {

// The player's progress within the game: level, level bar, score and multiplier, the dealt value
// range and the saved board. Every change is on disk before the call returns.
class ILevel {
public:
    virtual ~ILevel() = default;

    virtual int Level() const = 0;
    virtual int LevelStep() const = 0;
    virtual double Score() const = 0;
    virtual int MinValue() const = 0;
    virtual int MaxValue() const = 0;
    virtual int Multiple() const = 0;
    virtual int ShufflePropCount() const = 0;
    virtual int FilterPropCount() const = 0;
    virtual int DoublePropCount() const = 0;
    virtual int MultiplePropCount() const = 0;

    // The saved board's 25 values (a missing board is dealt, empty cells are refilled) and, through
    // `states`, its 25 node kinds.
    virtual std::vector<int> GetData(std::vector<int>& states) = 0;
    // A new board and score 0 with the value range back to 1 to 6; level and multiple stay.
    virtual void ResetDate() = 0;
    // Writes (index, value) pairs into the board.
    virtual void SetData(const std::vector<std::pair<int, int>>& data) = 0;
    virtual void LevelUp() = 0;
    virtual void AddLevelStep(int num) = 0;
    virtual void ClearLevelStep() = 0;
    // One more multiple when `force` is set or the level is a multiple of 10.
    virtual void LevelUpMultiple(bool force) = 0;
    // Adds `value` times the multiple.
    virtual void AddScore(double value) = 0;
    virtual void AddShuffleProp() = 0;
    virtual void AddFilterProp() = 0;
    virtual void AddDoubleProp() = 0;
    virtual void AddMultipleProp() = 0;
    virtual void AddMinValue() = 0;
    virtual void AddMaxValue() = 0;
    // Replaces the saved board with these 25 values and kinds.
    virtual void SaveMatrix(const std::vector<int>& data, const std::vector<int>& state) = 0;
};

}  // namespace game
