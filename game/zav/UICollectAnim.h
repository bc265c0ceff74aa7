#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Lifetime.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/task/Task.h"

namespace eng {
class Image;
class Transform;
class GameObject;
}  // namespace eng

namespace ZavNS {

// The coin burst of a collect: coins spring out of one point, rest, then fly to another point.
class UICollectAnim : public eng::Component {
public:
    float range = 200;          // how far the coins spread, in world units (pixels on an overlay canvas)
    float timeToBoom = 0.3f;    // seconds
    float timeToStop = 0.2f;    // seconds
    float timeToCollect = 0.6f; // seconds
    eng::Image* coinImage = nullptr;
    eng::Transform* parentOfCurrency = nullptr;
    eng::Vec3 startPos{};

    // "range", "timeToBoom", "timeToStop", "timeToCollect", "coinImage" (reference).
    void Deserialize(const eng::PrefabReader& reader) override;
    void OnEnable() override;

    // One burst at a time: a call while one runs only moves startPos.
    void BoombToCollectCurrency(eng::Vec3 from, eng::Vec3 to, int count, std::function<void()> animFinish);
    bool isPlaying() const { return _ani != nullptr; }
    void StopAni();

private:
    eng::Task<> Ani(eng::Vec3 to, int count, std::function<void()> animFinish, eng::Guard guard);
    eng::Task<> Move(float duration, eng::Guard guard);
    void DestroyParent();

    bool _started = false;
    // The running burst; its waits are guarded by it, so ending it stops the burst at once.
    std::unique_ptr<eng::Lifetime> _ani;
    std::vector<eng::Transform*> _coins;
    std::vector<eng::Vec3> _velocities;
};

}  // namespace ZavNS
