/*
 * Splits each call from the game screen's controller among four widgets read from the asset, and
 * keeps no display values itself. The widget pointers are checked before use, so one missing from
 * the asset loses only its own share of a call while the rest still update. Position queries pass
 * straight through to the widget that owns the spot.
 */
#include "ui/GameUI.h"

#include "engine/scene/PrefabReader.h"
#include "sdk/PPCard.h"
#include "ui/LevelBar.h"
#include "ui/ToolBar.h"
#include "ui/TopInfo.h"

namespace game {

void GameUI::Deserialize(const eng::PrefabReader& reader) {
    using eng::Field;
    reader.Read(*this, Field{"topInfo", &GameUI::_topInfo}, Field{"levelBar", &GameUI::_levelBar},
                Field{"toolBar", &GameUI::_toolBar}, Field{"ppCard", &GameUI::_ppCard});
}

void GameUI::SetPositive(const eng::Color&) {}

void GameUI::SetNegative(const eng::Color& color) {
    if (_toolBar) _toolBar->SetNegativeColor(color);
}

// One redraw reaches three widgets: `level` goes to both the level bar and the card, `multiple`
// and `score` go to the top bar.
void GameUI::ShowLevelBar(int level, int step, int multiple, double score, bool hasZav, std::array<bool, 5> progress) {
    if (_levelBar) _levelBar->ShowLevelBar(level, step);
    if (_topInfo) _topInfo->ShowTopInfo(multiple, score);
    if (_ppCard) _ppCard->ShowProgress(level, hasZav, progress);
}

void GameUI::ShowPPState(bool isShow, const std::string& showNum) {
    if (_topInfo) _topInfo->SetPPBtnActive(isShow, showNum);
}

void GameUI::RefreshBar(bool shuffl, bool Double, bool Filter, bool multiple) {
    if (_toolBar) _toolBar->RefreshBar(shuffl, Double, Filter, multiple);
}

void GameUI::Lock() {
    if (_toolBar) _toolBar->Lock();
    if (_topInfo) _topInfo->Lock();
}

void GameUI::Unlock() {
    if (_toolBar) _toolBar->Unlock();
    if (_topInfo) _topInfo->Unlock();
}

void GameUI::ShowPreview(int p) {
    if (_toolBar) _toolBar->ShowPreview(p);
}

void GameUI::HidePreview() {
    if (_toolBar) _toolBar->HidePreview();
}

// Without the widget the answer is a zero vector, which a caller cannot tell from a real spot at
// the origin.
eng::Vec3 GameUI::PPBtnPos() const { return _topInfo ? _topInfo->PPBtnPositon() : eng::Vec3{}; }

eng::Vec3 GameUI::PreLevelBallPosition() const {
    return _levelBar ? _levelBar->PreLevelBallPosition() : eng::Vec3{};
}

eng::Vec3 GameUI::LevelCenterPosition() const {
    return _levelBar ? _levelBar->LevelCenterPosition() : eng::Vec3{};
}

eng::Vec3 GameUI::NextLevelBallPosition() const {
    return _levelBar ? _levelBar->NextLevelBallPosition() : eng::Vec3{};
}

}  // namespace game
