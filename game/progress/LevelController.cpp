/*
 * Keeps one LevelData record in memory, loaded by the constructor, and saves it whole as moves
 * change level, score, props or board. The board is two parallel arrays, values and node kinds,
 * which may both be unset at first; GetData creates or repairs them before handing out copies.
 * Counters stop at their limits instead of wrapping. A static owner pointer guards the dump
 * section when instances overlap.
 */
#include "progress/LevelController.h"

#include <algorithm>
#include <stdexcept>

#include "core/ConstGame.h"
#include "engine/core/Random.h"
#include "engine/runner/Dump.h"
#include "plugins/persist/RecordAccess.h"
#include "progress/ProgressLimits.h"

namespace game {

LevelController::LevelController(IWriteable& writeable) {
    // Must succeed before the section below is added, since that section keeps a pointer to this
    // object.
    _levelData = LoadOrCreate(writeable, _levelCollection);
    s_dumpOwner = this;
    eng::Dump::AddSection("level", [this] { return BsonMapper().ToJson<eng::Json>(_levelData); });
}

LevelController::~LevelController() { DropDumpSection(); }

void LevelController::Dispose() {
    DropDumpSection();
    _levelCollection = {};
}

void LevelController::Save() { SaveRecord(_levelCollection, _levelData); }

void LevelController::CreateData(int len, int minValue, int maxValue) {
    std::vector<int32_t> data(static_cast<size_t>(len), 0);
    // The upper bound is left out: Range(1, 6) deals 1 to 5.
    for (int32_t& value : data) value = eng::Rng().Range(minValue, maxValue);
    _levelData.Data = std::move(data);
    _levelData.NodeStateS = std::vector<int32_t>(static_cast<size_t>(len), 0);
    Save();
}

void LevelController::FixData(int len) {
    if (!_levelData.Data) {
        CreateData(len, _levelData.MinValue, _levelData.MaxValue);
        return;
    }
    std::vector<int32_t>& data = *_levelData.Data;
    // Kinds can be missing while values exist, for instance after SetData made the board. They are
    // sized to the values so both arrays match.
    if (!_levelData.NodeStateS) _levelData.NodeStateS = std::vector<int32_t>(data.size(), 0);
    // Guards both ways: a len beyond the board stops at its last cell, and a negative len becomes
    // 0 instead of a huge size_t.
    size_t n = std::min(data.size(), static_cast<size_t>(std::max(len, 0)));
    for (size_t i = 0; i < n; ++i)
        if (data[i] <= 0) data[i] = eng::Rng().Range(_levelData.MinValue, _levelData.MaxValue);
    Save();
}

std::vector<int> LevelController::GetData(std::vector<int>& states) {
    if (_levelData.Data) FixData(ConstGame::CellCount);
    else CreateData(ConstGame::CellCount, _levelData.MinValue, _levelData.MaxValue);
    // Both branches above leave Data and NodeStateS set, so neither dereference here can meet an
    // empty optional.
    states = *_levelData.NodeStateS;
    return *_levelData.Data;
}

void LevelController::ResetDate() {
    _levelData.Score = 0;
    _levelData.MinValue = 1;
    _levelData.MaxValue = 6;
    // The range is set on the record first because CreateData takes its own as arguments and does
    // not store it; its Save then writes score, range and board together.
    CreateData(ConstGame::CellCount, 1, 6);
}

void LevelController::SetData(const std::vector<std::pair<int, int>>& data) {
    // A board started here is all zeros, which count as empty, so cells not named in the pairs are
    // dealt by the next GetData.
    if (!_levelData.Data) _levelData.Data = std::vector<int32_t>(ConstGame::CellCount, 0);
    std::vector<int32_t>& cells = *_levelData.Data;
    for (auto [index, value] : data) {
        if (index < 0 || static_cast<size_t>(index) >= cells.size())
            throw std::out_of_range("SetData: no cell " + std::to_string(index));
        cells[static_cast<size_t>(index)] = value;
    }
    Save();
}

void LevelController::LevelUp() {
    _levelData.Level = SaturatingIncrement(_levelData.Level, ProgressLimits::MaxLevel);
    Save();
}

void LevelController::AddLevelStep(int num) {
    // Added in 64 bits so a large num cannot overflow before the clamp. A step of 3 with num -5
    // gives -2 and is stored as 0; anything past LevelPassCount stops there.
    _levelData.LevelStep = int32_t(std::clamp<int64_t>(int64_t(_levelData.LevelStep) + num, 0, ConstGame::LevelPassCount));
    Save();
}

void LevelController::ClearLevelStep() {
    _levelData.LevelStep = 0;
    Save();
}

void LevelController::LevelUpMultiple(bool force) {
    // Without force, level 20 passes and level 21 returns with nothing changed or saved.
    if (!force && _levelData.Level % 10 != 0) return;
    _levelData.Multiple = SaturatingIncrement(_levelData.Multiple, ProgressLimits::MaxMultiple);
    Save();
}

void LevelController::AddScore(double value) {
    // With a multiple of 3, a value of 50 adds 150.
    _levelData.Score += _levelData.Multiple * value;
    Save();
}

void LevelController::AddShuffleProp() {
    _levelData.ShufflePropCount = SaturatingIncrement(_levelData.ShufflePropCount, ProgressLimits::MaxCount);
    Save();
}

void LevelController::AddFilterProp() {
    _levelData.FilterPropCount = SaturatingIncrement(_levelData.FilterPropCount, ProgressLimits::MaxCount);
    Save();
}

void LevelController::AddDoubleProp() {
    _levelData.DoublePropCount = SaturatingIncrement(_levelData.DoublePropCount, ProgressLimits::MaxCount);
    Save();
}

void LevelController::AddMultipleProp() {
    _levelData.MultiplePropCount = SaturatingIncrement(_levelData.MultiplePropCount, ProgressLimits::MaxCount);
    Save();
}

void LevelController::AddMinValue() {
    ++_levelData.MinValue;
    Save();
}

void LevelController::AddMaxValue() {
    ++_levelData.MaxValue;
    Save();
}

void LevelController::SaveMatrix(const std::vector<int>& data, const std::vector<int>& state) {
    // Checked before either array is assigned, so a refused board leaves the saved one as it was.
    if (data.size() != ConstGame::CellCount || state.size() != ConstGame::CellCount)
        throw std::invalid_argument("SaveMatrix: a board has 25 values and 25 kinds");
    _levelData.Data = data;
    _levelData.NodeStateS = state;
    Save();
}

void LevelController::DropDumpSection() {
    // After a newer instance has taken over, the section under this name is its own and must stay.
    if (s_dumpOwner != this) return;
    eng::Dump::RemoveSection("level");
    s_dumpOwner = nullptr;
}

}  // namespace game
