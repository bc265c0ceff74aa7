/*
 * Flies pooled coins from the middle of an overlay to a target and reports a share of the amount
 * as each one lands. PlayPPAnim works out the coin count and the share, takes coins from Rent and
 * gives each a sequence in StartGoAnim. A finished coin is deactivated, which is what makes it
 * free for Rent. The share and the callback are held in members that OnReachTarget reads at
 * landing time.
 */
#include "sdk/RewardAnimationController.h"

#include <algorithm>
#include <cmath>

#include "controller/IAudio.h"
#include "controller/ICamera.h"
#include "engine/assets/AssetLoader.h"
#include "engine/core/Random.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/Sequence.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTweens.h"
#include "sdk/EffCoin.h"
#include "ui/UIComponentTypes.h"

namespace game {

RewardAnimationController::RewardAnimationController(eng::AssetLoader& vfs, IAudio& audio, ICamera& uiCamera)
    : _vfs(&vfs), _audio(&audio) {
    // Done before the coin template is loaded, so the component types are known by the time Rent
    // makes instances of it.
    RegisterUIComponentTypes();
    eng::GameObject& overlay = eng::GameObject::Create("EffCoinPrent");
    overlay.SetLayer(eng::GameObject::UiLayer);
    _coinParent = &overlay.AddComponent<eng::RectTransform>();
    auto& canvas = overlay.AddComponent<eng::Canvas>();
    canvas.SetRenderCamera(uiCamera.UICamera());
    canvas.SetOverrideSorting(true);
    canvas.SetSortingLayer("OverUI");
    canvas.SetSortingOrder(10000);
    _coinTemplate = _vfs->Load(resPath);
}

RewardAnimationController::~RewardAnimationController() = default;

// One coin stands for up to five units, rounded up and capped at ten: 1 gives 1 coin, 12 gives 3,
// and 50 or more gives 10.
int RewardAnimationController::CoinCount(int num) {
    if (num <= 0) return 0;
    return std::min(int(std::ceil(double(num) / 5.0)), _maxAnimCount);
}

size_t RewardAnimationController::FlyingCount() const {
    return size_t(std::count_if(_listCoins.begin(), _listCoins.end(), [](const eng::Ref<EffCoin>& c) {
        return c && c->gameObject().ActiveSelf();
    }));
}

void RewardAnimationController::PlayPPAnim(eng::Vec3 targetWorldPos, int num, StepCallback onStepComplete) {
    _audio->PlayPPFly();
    eng::RectTransform* parent = _coinParent.get();
    if (!parent) return;
    // The overlay's own origin, the middle of the screen.
    const eng::Vec2 start{0, 0};
    const int coins = CoinCount(num);
    // For 12 there are 3 coins, each reporting 4. Zero or less gives no coins, and the test avoids
    // dividing by zero; the callback is then not called.
    _stepNum = coins > 0 ? num / coins : 0;
    _onStepAction = std::move(onStepComplete);

    std::vector<eng::Vec2> points;
    points.reserve(size_t(coins));
    for (int i = 0; i < coins; ++i) {
        eng::Vec2 r = eng::Rng().InsideUnitCircle();
        points.push_back({start.x + r.x * BurstRadius, start.y + r.y * BurstRadius});
    }
    // Lower left first, upper right last: the order in which the coins set off.
    std::sort(points.begin(), points.end(),
              [](const eng::Vec2& a, const eng::Vec2& b) { return a.x + a.y < b.x + b.y; });

    parent->ScreenRect();  // the overlay placed before the camera, so the conversion below is current
    // Coins move in the overlay's own coordinates, so the world target is converted once for the
    // whole burst.
    eng::Vec3 local = parent->transform().InverseTransformPoint(targetWorldPos);
    const eng::Vec2 target{local.x, local.y};
    for (int i = 0; i < coins; ++i) {
        EffCoin* coin = Rent();
        if (!coin) return;
        coin->SetSprite(0);
        // A reused coin still sits where its last flight ended, so it is put back at the start.
        if (auto* rect = coin->gameObject().GetComponent<eng::RectTransform>()) rect->SetAnchoredPosition(start);
        StartGoAnim(*coin, i, target, points[size_t(i)]);
    }
}

// Prefers an inactive coin and instantiates a new one only when none is free. The result is null
// if the overlay or template is gone, or if the prefab has no EffCoin.
EffCoin* RewardAnimationController::Rent() {
    for (eng::Ref<EffCoin>& c : _listCoins)
        if (c && !c->gameObject().ActiveSelf()) {
            c->gameObject().SetActive(true);
            return c.get();
        }
    eng::RectTransform* parent = _coinParent.get();
    if (!parent || !_coinTemplate) return nullptr;
    eng::GameObject& object = _coinTemplate.Instantiate(&parent->gameObject());
    EffCoin* coin = object.GetComponent<EffCoin>();
    if (!coin) {
        eng::GameObject::Destroy(object);
        return nullptr;
    }
    _listCoins.emplace_back(coin);
    return coin;
}

void RewardAnimationController::StartGoAnim(EffCoin& coin, int index, eng::Vec2 target, eng::Vec2 circlePos) {
    auto* rect = coin.gameObject().GetComponent<eng::RectTransform>();
    eng::Image* image = coin.CoinImage();
    if (!rect || !image) return;
    const eng::Vec2 offset{target.x - circlePos.x, target.y - circlePos.y};
    eng::Color c = image->Color();
    c.a = 0;
    image->SetColor(c);
    coin.SetTranEmission(false);

    eng::Sequence seq = eng::Tweens::NewSequence();
    seq.Append(eng::Tweens::DoFade(*image, 1, 0.3f));
    seq.Join(eng::Tweens::DoAnchorPos(*rect, circlePos, 0.3f));
    // Staggers the departures: coin 0 leaves its burst point at 0.3 s, coin 9 at 0.75 s.
    seq.AppendInterval(float(index) * 0.05f);
    eng::Tween fly = eng::Tweens::DoAnchorPos(*rect, target, 0.5f);
    fly.SetEase(eng::Ease::Linear);
    // The coin crosses at a steady speed and bends sharply towards the target at the end.
    fly.OnUpdate([rect, circlePos, offset] {
        eng::Vec2 pos = rect->AnchoredPosition();
        // t is the share of the horizontal way covered. At 0.6 the root is 0.8, so only 0.2 of the
        // height is done; at 1 all of it is.
        float t = (pos.x - circlePos.x) / offset.x;
        float y = circlePos.y + offset.y * (1 - std::sqrt(1 - t * t));
        // With no horizontal distance, or t beyond 1, the result is not a number, and the tween's
        // own straight position stands.
        if (std::isnan(y)) return;
        rect->SetAnchoredPosition({pos.x, y});
    });
    EffCoin* self = &coin;
    fly.OnComplete([this, self] {
        self->SetTranEmission(true);
        if (self->Boom) self->Boom->Play();
        OnReachTarget();
    });
    seq.Append(fly);
    seq.Append(eng::Tweens::DoFade(*image, 0, 0.2f));
    // Keeps the faded coin active for its landing effect; deactivating it sooner would free it for
    // reuse in the meantime.
    seq.AppendInterval(coin.GetBoomDuration());
    seq.OnComplete([self] {
        self->Stop(true);
        self->gameObject().SetActive(false);
    });
    // The shared id lets Dispose stop all the flights with one call.
    seq.SetId(TweenId);
}

void RewardAnimationController::OnReachTarget() {
    if (_onStepAction) _onStepAction(_stepNum);
}

void RewardAnimationController::Dispose() {
    // Tweens go first: their callbacks hold this controller and plain coin pointers, which must
    // not be used once the overlay is destroyed.
    eng::Tweens::Kill(TweenId);
    if (eng::RectTransform* parent = _coinParent.get()) eng::GameObject::Destroy(parent->gameObject());
    _coinParent = nullptr;
    _listCoins.clear();
    _coinTemplate.Release();
    _onStepAction = nullptr;
}

}  // namespace game
