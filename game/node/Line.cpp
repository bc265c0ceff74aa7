/*
 * Binds a connection line to its sprite and tints that sprite when the line is shown.
 */
#include "node/Line.h"

#include "engine/scene/PrefabReader.h"
#include "engine/render/SpriteRenderer.h"

namespace game {

void Line::Deserialize(const eng::PrefabReader& reader) {
    reader.Read(*this, eng::Required("line", &Line::_line));
}

void Line::Show(eng::Color color) { _line->SetColor(color); }

}  // namespace game
