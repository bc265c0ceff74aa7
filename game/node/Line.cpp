#include "node/Line.h"

#include "engine/scene/PrefabReader.h"
#include "engine/render/SpriteRenderer.h"

namespace game {

void Line::Deserialize(const eng::PrefabReader& reader) {
    _line = reader.Component<eng::SpriteRenderer>("line");
    if (!_line) reader.Fail("line", "is required");
}

void Line::Show(eng::Color color) { _line->SetColor(color); }

}  // namespace game
