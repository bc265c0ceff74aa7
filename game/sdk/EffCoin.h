#pragma once
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"

namespace eng {
class Image;
class ParticleSystem;
}  // namespace eng

namespace game {

// One flying coin of the reward animation: its image, a trail while it flies and a burst when it
// arrives.
class EffCoin : public eng::Component {
public:
    eng::ParticleSystem* Boom = nullptr;
    eng::ParticleSystem* Tran = nullptr;
    float EmissionNumInit = 10;

    // "boom", "tran" (objects with a ParticleSystem), "image" (object with an image), "sprites"
    // (sprite texts, see eng::Sprite::Parse).
    void Deserialize(const eng::PrefabReader& reader) override;
    void Awake() override;

    eng::Image* CoinImage() const { return _image; }
    // How long the arrival burst lives.
    float GetBoomDuration() const;
    void SetTranEmission(bool isStop);
    void Stop(bool isChildren);
    void SetSprite(int index);

private:
    eng::Image* _image = nullptr;
    std::vector<eng::Sprite> sprites;
};

}  // namespace game
