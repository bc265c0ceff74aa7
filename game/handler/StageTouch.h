#pragma once
#include <vector>

#include "handler/TouchHandler.h"

namespace game {

// Owns the chain the finger draws: which ball joins or leaves, the selection, the preview, and on
// release either a merge or nothing.
class StageTouch : public TouchHandler {
public:
    StageTouch();

    void OnTouchBegin(eng::Vec3 arg) override;
    void OnTouchMove(eng::Vec3 arg) override;
    void OnTouchEnd() override;
    void Dispose() override;

    // The chain in drawing order (the dump's "chain").
    const std::vector<eng::Int2>& Connects() const { return _connects; }

private:
    bool CanConnect(eng::Int2 crood) const;
    bool IsSelectedNode(eng::Int2 crood) const;
    bool IsLastNode(eng::Int2 crood) const;
    void DropChain();

    // A chain never holds a cell twice, so the whole board is its largest size; the storage is
    // reserved once and a drag never allocates.
    std::vector<eng::Int2> _connects;
    bool _touchOnNode = false;
};

}  // namespace game
