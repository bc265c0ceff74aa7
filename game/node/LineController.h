#pragma once
#include <string>
#include <unordered_map>

#include "engine/app/ServiceRegistry.h"
#include "engine/assets/AssetHandle.h"
#include "engine/core/Lifetime.h"
#include "engine/pool/ObjectPool.h"
#include "node/ILine.h"
#include "node/Line.h"

namespace eng {
class AssetLoader;
class GameObject;
}  // namespace eng

namespace game {

// The pool of connection lines, made ahead under the root "[Line]". A shown line is found again by
// the text of its two end points, in the order it was rented with.
class LineController : public eng::ObjectPool<Line>, public ILine, public eng::IDisposable {
public:
    static constexpr const char* AssetKey = "Assets/Asset/Prefab/Game/Line.prefab";

    explicit LineController(eng::AssetLoader& vfs);
    ~LineController() override;

    eng::Task<> PreLoad(int preloadCount, int threshold, int x, int y) override;
    void RentLine(eng::Vec3 start, eng::Vec3 end, eng::Color color) override;
    void ReturnLine(eng::Vec3 start, eng::Vec3 end) override;
    void ReturnAllLines() override;
    int LineCount() const override { return int(_linesMap.size()); }

    void Dispose() override;

    // "(x, y, z)-(x, y, z)" with two decimals.
    static std::string Key(eng::Vec3 start, eng::Vec3 end);

protected:
    Line& CreateInstance() override;

private:
    eng::AssetLoader* _vfs;
    eng::AssetHandle _asset;
    eng::GameObject* _parent;
    eng::Guard _parentAlive;
    std::unordered_map<std::string, Line*> _linesMap;
};

}  // namespace game
