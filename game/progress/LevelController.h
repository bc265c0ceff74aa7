#pragma once
#include "engine/app/ServiceRegistry.h"
#include "plugins/persist/IWriteable.h"
#include "progress/ILevel.h"
#include "progress/LevelData.h"
#include "progress/LevelDataMapper.h"

namespace game {

// Owns the live LevelData record and writes it whole after every change; also the dump's "level".
class LevelController : public ILevel, public eng::IDisposable {
public:
    explicit LevelController(IWriteable& writeable);
    ~LevelController() override;

    int Level() const override { return _levelData.Level; }
    int LevelStep() const override { return _levelData.LevelStep; }
    double Score() const override { return _levelData.Score; }
    int MinValue() const override { return _levelData.MinValue; }
    int MaxValue() const override { return _levelData.MaxValue; }
    int Multiple() const override { return _levelData.Multiple; }
    int ShufflePropCount() const override { return _levelData.ShufflePropCount; }
    int FilterPropCount() const override { return _levelData.FilterPropCount; }
    int DoublePropCount() const override { return _levelData.DoublePropCount; }
    int MultiplePropCount() const override { return _levelData.MultiplePropCount; }

    std::vector<int> GetData(std::vector<int>& states) override;
    void ResetDate() override;
    void SetData(const std::vector<std::pair<int, int>>& data) override;
    void LevelUp() override;
    void AddLevelStep(int num) override;
    void ClearLevelStep() override;
    void LevelUpMultiple(bool force) override;
    void AddScore(double value) override;
    void AddShuffleProp() override;
    void AddFilterProp() override;
    void AddDoubleProp() override;
    void AddMultipleProp() override;
    void AddMinValue() override;
    void AddMaxValue() override;
    void SaveMatrix(const std::vector<int>& data, const std::vector<int>& state) override;

    // A new board of `len` values drawn from minValue to maxValue - 1, all normal balls.
    void CreateData(int len, int minValue, int maxValue);
    // Missing kinds become normal balls and empty or negative cells among the first `len` are
    // refilled from the level's range.
    void FixData(int len);

    const LevelData& Record() const { return _levelData; }
    void Dispose() override;

private:
    // The dump shows the newest instance; an older one going away must not take its section along.
    static inline const LevelController* s_dumpOwner = nullptr;
    void DropDumpSection();
    void Save();

    Collection<LevelData> _levelCollection;
    LevelData _levelData;
};

}  // namespace game
