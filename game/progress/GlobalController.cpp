/*
 * Keeps one GlobalData record in memory and answers reads from it. The constructor loads the
 * record, the mutators change a field and then call Save, which writes the whole record through
 * the collection taken at load. Spending a prop use also raises an event after the save. A static
 * owner pointer, shared by all instances, decides who may remove the dump section.
 */
#include "progress/GlobalController.h"

#include <charconv>
#include <cstring>
#include <string_view>

#include "core/ConstGame.h"
#include "core/GameEvents.h"
#include "engine/app/EventBus.h"
#include "engine/core/Log.h"
#include "engine/runner/Dump.h"
#include "plugins/persist/RecordAccess.h"
#include "progress/ProgressLimits.h"
#include "plugins/persist/TimeHelper.h"

namespace game {

GlobalController::GlobalController(IWriteable& writeable) {
    // Loading comes before the dump section is added: if it throws, no section is left holding a
    // pointer to an object that was never finished.
    _globalData = LoadOrCreate(writeable, _globalCollection);
    s_dumpOwner = this;
    // The lambda captures this and reads the live record at dump time, so the section must be gone
    // before the object is.
    eng::Dump::AddSection("global", [this] { return BsonMapper().ToJson<eng::Json>(_globalData); });
}

GlobalController::~GlobalController() { DropDumpSection(); }

// The record itself stays in memory, so the getters still answer; only the collection is let go.
// The destructor may follow, as the second DropDumpSection finds another owner or none and
// returns.
void GlobalController::Dispose() {
    DropDumpSection();
    _globalCollection = {};
}

void GlobalController::Save() { SaveRecord(_globalCollection, _globalData); }

void GlobalController::SetMute(bool mute) {
    _globalData.Mute = mute;
    Save();
}

void GlobalController::SetTheme(bool dark) {
    _globalData.Dark = dark;
    Save();
}

namespace {

void Grant(int32_t& uses) { uses = SaturatingIncrement(uses, ProgressLimits::MaxCount); }

}  // namespace

void GlobalController::SetProgress(int idx) {
    // Shuffle is granted by both 1 and 5, so claiming each milestone once from zero gives two
    // shuffle uses and one each of double, filter and multiple.
    switch (idx) {
        case 1: _globalData.Progress1 = true; Grant(_globalData.PropShuffleNum); break;
        case 2: _globalData.Progress2 = true; Grant(_globalData.PropDoubleNum); break;
        case 3: _globalData.Progress3 = true; Grant(_globalData.PropFilterNum); break;
        case 4: _globalData.Progress4 = true; Grant(_globalData.PropMultipleNum); break;
        case 5: _globalData.Progress5 = true; Grant(_globalData.PropShuffleNum); break;
        default: break;
    }
    Save();
}

bool GlobalController::FirstEntryGame() {
    if (!_globalData.FirstEntry) return false;
    _globalData.FirstEntry = false;
    Save();
    return true;
}

void GlobalController::SetMaxValue(int value) {
    _globalData.MaxValue = value;
    Save();
}

void GlobalController::SetNextZeroDay() {
    _globalData.ZeroDay = TimeHelper::GetLocalNextDayZero(true);
    Save();
}

bool GlobalController::ShowBanner() const {
    const GlobalData& g = _globalData;
    return !(g.Progress1 && g.Progress2 && g.Progress3 && g.Progress4 && g.Progress5);
}

std::array<bool, 5> GlobalController::GetProgress() const {
    const GlobalData& g = _globalData;
    return {g.Progress1, g.Progress2, g.Progress3, g.Progress4, g.Progress5};
}

void GlobalController::Spend(int32_t GlobalData::*count) {
    // At zero the count stays zero rather than going negative, yet the save and the event still
    // follow.
    if (_globalData.*count > 0) --(_globalData.*count);
    Save();
    eng::EventBus::Main().Raise(events::EPropNumRefresh::Event);
}

void GlobalController::UsePropShuffle() { Spend(&GlobalData::PropShuffleNum); }
void GlobalController::UsePropMultiple() { Spend(&GlobalData::PropMultipleNum); }
void GlobalController::UsePropFilter() { Spend(&GlobalData::PropFilterNum); }
void GlobalController::UsePropDouble() { Spend(&GlobalData::PropDoubleNum); }

// For whole numbers this is the same as having reached ConstGame::NonePPStep.
bool GlobalController::CheckNonePPStep() const { return _globalData.NonePPStep > ConstGame::NonePPStep - 1; }

bool GlobalController::AddNonePPStep() {
    _globalData.NonePPStep = SaturatingIncrement(_globalData.NonePPStep, ProgressLimits::MaxCount);
    Save();
    // Put together on the stack: this line goes out with every move.
    char line[64] = " _globalData.NonePPStep:";
    const size_t head = std::strlen(line);
    // The label takes 24 of the 64 bytes, leaving 40 for a number of at most 11 characters.
    // to_chars adds no terminator, so the length comes from the end pointer.
    const auto end = std::to_chars(line + head, line + sizeof line, _globalData.NonePPStep).ptr;
    eng::log::Info(std::string_view(line, size_t(end - line)));
    return CheckNonePPStep();
}

void GlobalController::ClearPPStep() {
    _globalData.NonePPStep = 0;
    Save();
}

void GlobalController::DropDumpSection() {
    if (s_dumpOwner != this) return;
    eng::Dump::RemoveSection("global");
    s_dumpOwner = nullptr;
}

}  // namespace game
