/*
 * Plays a coin burst: coins spread from one point, rest, then fly to a target.
 * BoombToCollectCurrency creates a parent object and starts the coroutine Ani, which makes the
 * coins and drives them through two Move phases, using _coins and _velocities as parallel lists.
 * Resetting the _ani lifetime stops the coroutine. Both the normal end and StopAni remove the
 * coins by destroying their parent.
 */
#include "zav/UICollectAnim.h"

#include <utility>

#include "engine/scene/PrefabReader.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/task/Scheduler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace ZavNS {

void UICollectAnim::Deserialize(const eng::PrefabReader& reader) {
    using eng::Field;
    reader.Read(*this, Field{"range", &UICollectAnim::range}, Field{"timeToBoom", &UICollectAnim::timeToBoom},
                Field{"timeToStop", &UICollectAnim::timeToStop}, Field{"timeToCollect", &UICollectAnim::timeToCollect},
                Field{"coinImage", &UICollectAnim::coinImage});
}

void UICollectAnim::OnEnable() {
    // Only the first enable records the position and hides the template image.
    if (_started) return;
    _started = true;
    startPos = transform().Position();
    if (coinImage) coinImage->gameObject().SetActive(false);
}

void UICollectAnim::BoombToCollectCurrency(eng::Vec3 from, eng::Vec3 to, int count, std::function<void()> animFinish) {
    startPos = from;
    // While isPlaying() holds, the call ends here with just startPos updated, and its animFinish
    // is never called.
    if (isPlaying()) return;
    eng::GameObject& parent = eng::GameObject::Create("parentOfCurrency", &gameObject());
    auto& rect = parent.AddComponent<eng::RectTransform>();
    rect.SetSizeDelta({0, 0});
    parent.transform().SetPosition(startPos);
    parentOfCurrency = &parent.transform();
    _ani = std::make_unique<eng::Lifetime>();
    // Dropping the task lets it run on by itself; the lifetime is what stops it.
    (void)Ani(to, count, std::move(animFinish), _ani->GetGuard());
}

eng::Task<> UICollectAnim::Ani(eng::Vec3 to, int count, std::function<void()> animFinish, eng::Guard guard) {
    eng::GameObject& parent = parentOfCurrency->gameObject();
    _coins.clear();
    _velocities.clear();
    const auto* templateRect = coinImage ? coinImage->gameObject().GetComponent<eng::RectTransform>() : nullptr;
    for (int i = 0; i < count; ++i) {
        eng::GameObject& coin = eng::GameObject::Create("Coin", &parent);
        auto& rect = coin.AddComponent<eng::RectTransform>();
        if (templateRect) rect.SetSizeDelta(templateRect->SizeDelta());
        auto& image = coin.AddComponent<eng::Image>();
        // Coins fly over other elements, so they must not catch clicks meant for those.
        image.SetRaycastTarget(false);
        if (coinImage) {
            image.SetSprite(coinImage->Sprite());
            image.SetColor(coinImage->Color());
        }
        coin.transform().SetPosition(parent.transform().Position());
        _coins.push_back(&coin.transform());
    }

    for (size_t i = 0; i < _coins.size(); ++i) {
        const eng::Vec2 dir = eng::Rng().InsideUnitCircle();
        // Speed is distance over time: with range 100 and timeToBoom 0.5, k is 200, so a random
        // point 0.5 from the centre ends about 50 units out. A phase of zero length gets speed 0,
        // which avoids the division, and Move then returns at once.
        const float k = timeToBoom > 0 ? range / timeToBoom : 0;
        _velocities.push_back({dir.x * k, dir.y * k, 0});
    }
    co_await Move(timeToBoom, guard);
    co_await eng::Delay(int(timeToStop * 1000), guard);

    for (size_t i = 0; i < _coins.size(); ++i) {
        const float k = timeToCollect > 0 ? 1 / timeToCollect : 0;
        // Each velocity is taken from the coin's present position, so near and far coins reach the
        // target together.
        _velocities[i] = (to - _coins[i]->Position()) * k;
    }
    co_await Move(timeToCollect, guard);

    // Cleanup comes before the callback, so an animation started from animFinish is not torn down
    // by this one.
    DestroyParent();
    _ani.reset();
    if (animFinish) animFinish();
}

eng::Task<> UICollectAnim::Move(float duration, eng::Guard guard) {
    float elapsed = 0;
    while (elapsed < duration) {
        co_await eng::NextFrame(guard);
        const float dt = eng::Time().deltaTime;
        // Time is summed in whole frames, so the last step can run past the duration: 0.5 s at 0.2
        // s a frame moves the coins for 0.6 s.
        elapsed += dt;
        for (size_t i = 0; i < _coins.size(); ++i) _coins[i]->SetPosition(_coins[i]->Position() + _velocities[i] * dt);
    }
}

void UICollectAnim::StopAni() {
    if (!isPlaying()) return;
    // Ends the coroutine at its wait, so animFinish is not called for a stopped animation.
    _ani.reset();
    DestroyParent();
}

void UICollectAnim::DestroyParent() {
    // The list holds raw pointers to the coins' transforms, so it is emptied before their parent
    // is destroyed.
    _coins.clear();
    if (parentOfCurrency) eng::GameObject::Destroy(parentOfCurrency->gameObject());
    parentOfCurrency = nullptr;
}

}  // namespace ZavNS
