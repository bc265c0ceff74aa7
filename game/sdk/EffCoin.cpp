/*
 * Reads a coin effect's parts and sprites from a prefab and offers small controls over them. Each
 * control checks its part first, so a prefab without one is simply left alone.
 */
#include "sdk/EffCoin.h"

#include <string>

#include "engine/scene/PrefabReader.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Image.h"

namespace game {

void EffCoin::Deserialize(const eng::PrefabReader& reader) {
    using eng::Field;
    reader.Read(*this, Field{"boom", &EffCoin::Boom}, Field{"tran", &EffCoin::Tran}, Field{"image", &EffCoin::_image});
    for (const std::string& text : reader.Strings("sprites")) {
        std::optional<eng::Sprite> sprite = eng::Sprite::Parse(text);
        if (!sprite) reader.Fail("sprites", "\"" + text + "\" is not a sprite");
        sprites.push_back(*sprite);
    }
}

void EffCoin::Awake() {
    // Remembers the prefab's rate, which SetTranEmission(false) puts back after a stop has set it
    // to 0; Tran must therefore be read before this runs.
    if (Tran) EmissionNumInit = Tran->EmissionRate();
}

float EffCoin::GetBoomDuration() const { return Boom ? Boom->StartLifetime().max : 0; }

void EffCoin::SetTranEmission(bool isStop) {
    if (Tran) Tran->SetEmissionRate(isStop ? 0 : EmissionNumInit);
}

void EffCoin::Stop(bool isChildren) {
    if (Boom) Boom->Stop(isChildren);
}

void EffCoin::SetSprite(int index) {
    // An index outside the list keeps the current sprite.
    if (_image && index >= 0 && index < int(sprites.size())) _image->SetSprite(sprites[size_t(index)]);
}

}  // namespace game
