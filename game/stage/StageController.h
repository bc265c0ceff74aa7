#pragma once
#include <optional>
#include <vector>

#include "engine/app/ServiceRegistry.h"
#include "stage/IStage.h"
#include "stage/IStageLine.h"
#include "stage/IStageMatrix.h"
#include "stage/IStageNode.h"

namespace game {

class INode;
class ILine;
class IAudio;
class ILevel;
class ICommand;
class ITouch;
class IGameUI;

// The one model of the 5 × 5 board. The cells themselves live in the node pool; this service reads
// and writes them for the rules, turns cells into world positions and back, and drives the ball
// animations on behalf of the move handlers. Built with no arguments; Init() wires it up.
class StageController : public IStageLine, public IStageMatrix, public IStageNode, public IStage, public eng::IDisposable {
public:
    static constexpr eng::Color Grey{0.5f, 0.5f, 0.5f, 1};

    // IStageLine
    void Connected(eng::Int2 prev, eng::Int2 next, eng::Color color) override;
    void Unconnected(eng::Int2 prev, eng::Int2 next) override;
    void UnconnectedAll() override;

    // IStageMatrix
    std::optional<CroodSet> GetHitCrood() override;
    int GetValue(eng::Int2 crood) override;
    int GetValue(eng::Vec2 pos) override;
    void SetAllValues(int p) override;
    bool IsValidCrood(int x, int y) override;
    bool IsValidCrood(eng::Int2 crood) override;
    bool IsValidPosition(eng::Vec2 pos) override;
    int GetMatrixIdx(int x, int y) override;
    int GetMatrixIdx(eng::Int2 crood) override;
    eng::Int2 GetCrood(int matrixIdx) override;
    eng::Int2 GetCrood(eng::Vec2 pos) override;
    eng::Int2 GetCrood(const Node* node) override;
    eng::Vec3 GetPosition(eng::Int2 crood) override;
    eng::Vec3 GetPosition(const Node* node) override;
    std::vector<eng::Int2> GetCroodsByValue(int value) override;
    bool CanConnect(eng::Int2 start, eng::Int2 end) override;
    int GetMinValue() override;
    int GetMaxValue() override;
    void SaveMatrix() override;
    int RandomValue(int x, int y, bool noConnect) override;
    eng::Vec3 GetPosition(int x, int y);

    // IStageNode
    bool IsEmpty(eng::Int2 crood) override;
    Node* GetNode(eng::Vec2 pos) override;
    Node* GetNode(eng::Int2 crood) override;
    Node* GetNode(int x, int y) override;
    double GetScore(eng::Int2 crood) override;
    eng::Color GetColor(eng::Int2 crood) override;
    void SelectNode(eng::Int2 crood, int duration) override;
    void UnselectNode(eng::Int2 crood, int duration) override;
    void MergeReturnNode(eng::Int2 crood, eng::Vec3 targetPos, eng::Vec3 targetScale, int duration) override;
    eng::Task<> MergeNode(int p, eng::Int2 crood, eng::Vec3 targetScale, int delay, int duration) override;
    void FallRentNode(ENodeState state, int p, int x, int y, eng::Vec3 targetPos, int duration) override;
    void FallMoveNode(int oldX, int oldY, int newX, int newY, int duration) override;
    void FilterReturnNode(eng::Int2 crood, eng::Vec3 targetScale, int duration) override;
    void DoubleNode(int p, eng::Vec3 targetRotation, int duration) override;
    void ShuffleMoveNode(int oldX, int oldY, int newX, int newY, int delay, int duration) override;
    void ShuffleNode() override;
    void HitNode(eng::Int2 crood, eng::Vec3 targetScale, int duration) override;
    void UnHitNode(eng::Int2 crood) override;

    // IStage
    int Row() const override { return _row; }
    int Column() const override { return _column; }
    void Init() override;
    void UseShuffleProp() override;
    void UseFilterProp() override;
    void UseDoubleProp() override;
    void UseMultipleProp() override;
    void Lock() override;
    void Unlock() override;
    bool Busy() const override { return _holders > 0; }
    void ShowPreview(eng::Int2 crood, int count) override;
    void HidePreview() override;
    void Reset() override;

    void Dispose() override;

private:
    void LoadData(int row, int column, const std::vector<int>& values, const std::vector<int>& states);
    void Grow(eng::Int2 from, CroodSet& set);
    bool IsRewardBall(eng::Int2 crood);
    // Fire-and-forget: `node` plays its leaving animation (a merge fly or the filter's shrink) and
    // goes back to the pool.
    eng::Task<> LeaveBoard(eng::Int2 crood, Node* node, eng::Task<> animation);
    // Holds the board while the balls play their reset turn.
    eng::Task<> HoldWhileTurning();

    int _row = 0;
    int _column = 0;
    INode* _nodePool = nullptr;
    ILine* _linePool = nullptr;
    IAudio* _audioPool = nullptr;
    ILevel* _level = nullptr;
    ICommand* _command = nullptr;
    ITouch* _touch = nullptr;
    IAudio* _audio = nullptr;
    IGameUI* _gameUI = nullptr;
    // How many running commands hold the board.
    int _holders = 0;
    // Reused by every save, so a move's save does not allocate.
    std::vector<int> _saveData;
    std::vector<int> _saveState;
};

}  // namespace game
