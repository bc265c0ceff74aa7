/*
 * Keeps each renderable registered with the renderer for its lifetime, numbered from 1 by
 * creation.
 */
#include "engine/render/Renderable.h"

#include "engine/scene/PrefabReader.h"
#include "engine/render/Renderer.h"
#include "engine/render/SortingLayers.h"

namespace eng {

namespace {
uint64_t g_sequence = 0;
}

Renderable::Renderable() : _sequence(++g_sequence) { Renderer::Register(this); }

Renderable::~Renderable() { Renderer::Unregister(this); }

void Renderable::SetSortingLayer(std::string name) {
    // Looked up before the move, which leaves name unspecified.
    _sortingLayerIndex = SortingLayers::Index(name);
    _sortingLayer = std::move(name);
}

void Renderable::DeserializeSorting(const PrefabReader& r) {
    // The layer goes with its setter because the stored index must follow the name.
    r.Read(*this, Setter{"sortingLayer", &Renderable::_sortingLayer, &Renderable::SetSortingLayer},
           Field{"sortingOrder", &Renderable::_sortingOrder});
}

}  // namespace eng
