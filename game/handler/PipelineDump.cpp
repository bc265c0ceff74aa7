/*
 * Registers six named callbacks with the runner's dump and takes them out again by the same names.
 * Each callback looks its service up afresh through Built, casts to the concrete class where the
 * interface is not enough, and gives null when a link of that path is missing.
 */
#include "handler/PipelineDump.h"

#include "controller/ITouch.h"
#include "core/ConstGame.h"
#include "engine/app/ServiceRegistry.h"
#include "engine/runner/Dump.h"
#include "handler/CommandController.h"
#include "handler/StageTouch.h"
#include "node/Node.h"
#include "node/NodeExtend.h"
#include "stage/IStage.h"
#include "stage/IStageNode.h"
#include "ui/GameUI.h"
#include "ui/GameUIController.h"
#include "ui/ToolBar.h"

namespace game {

namespace {
// Remove works from this list alone, so a section registered in Add under a name not listed here
// would stay registered.
constexpr const char* Sections[] = {"hint", "locked", "running", "queued", "chain", "preview"};

template <class I>
I* Built() {
    eng::ServiceRegistry* r = eng::ServiceRegistry::Main();
    return r && r->IsBuilt<I>() ? &r->Get<I>() : nullptr;
}

eng::Json Cell(eng::Int2 c) { return eng::Json::array({c.x, c.y}); }

// Null means no board to read, while an empty array means a board on which no ball is in the Hit
// state. Cells come out row by row from y 0.
eng::Json Hint() {
    auto* nodes = dynamic_cast<IStageNode*>(Built<IStage>());
    if (!nodes) return nullptr;
    eng::Json cells = eng::Json::array();
    for (int y = 0; y < ConstGame::Row; ++y)
        for (int x = 0; x < ConstGame::Column; ++x)
            if (Node* node = nodes->GetNode(x, y); node && NodeExtend::Equal(node->State(), NState::Hit))
                cells.push_back(Cell({x, y}));
    return cells;
}

eng::Json Chain() {
    auto* touch = dynamic_cast<StageTouch*>(Built<TouchHandler>());
    if (!touch) return nullptr;
    eng::Json cells = eng::Json::array();
    for (eng::Int2 c : touch->Connects()) cells.push_back(Cell(c));
    return cells;
}
// Each step tolerates a null from the one before; a previewed value of 0 still prints as 0, not
// null.
eng::Json Preview() {
    auto* screen = dynamic_cast<GameUIController*>(Built<IGameUI>());
    GameUI* view = screen ? screen->View() : nullptr;
    ToolBar* toolBar = view ? view->GetToolBar() : nullptr;
    std::optional<int> shown = toolBar ? toolBar->Preview() : std::nullopt;
    return shown ? eng::Json(*shown) : eng::Json(nullptr);
}
}  // namespace

void PipelineDump::Add() {
    eng::Dump::AddSection("hint", Hint);
    eng::Dump::AddSection("locked", []() -> eng::Json {
        if (ITouch* touch = Built<ITouch>()) return touch->IsLocked();
        return nullptr;
    });
    eng::Dump::AddSection("running", []() -> eng::Json {
        auto* command = dynamic_cast<CommandController*>(Built<ICommand>());
        return command ? eng::Json(command->Running()) : eng::Json(nullptr);
    });
    eng::Dump::AddSection("queued", []() -> eng::Json {
        auto* command = dynamic_cast<CommandController*>(Built<ICommand>());
        return command ? eng::Json(command->QueuedCount()) : eng::Json(nullptr);
    });
    eng::Dump::AddSection("chain", Chain);
    eng::Dump::AddSection("preview", Preview);
}

void PipelineDump::Remove() {
    for (const char* name : Sections) eng::Dump::RemoveSection(name);
}

}  // namespace game
