/*
 * Drives the four prop buttons and the preview ball. A prop click only raises its event; the free
 * uses come back through RefreshBar. The preview keeps its value in _preview next to what is
 * drawn, so ShowPreview and HidePreview must change both together.
 */
#include "ui/ToolBar.h"

#include <string>

#include "core/GameEvents.h"
#include "core/Utils.h"
#include "engine/app/EventBus.h"
#include "engine/scene/PrefabReader.h"
#include "engine/task/Scheduler.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "widget/ImageButton.h"

namespace game {

void ToolBar::Deserialize(const eng::PrefabReader& reader) {
    using eng::Field;
    reader.Read(*this, Field{"previewAImage", &ToolBar::_previewAImage}, Field{"previewBImage", &ToolBar::_previewBImage},
                Field{"previewTextText", &ToolBar::_previewTextText}, Field{"multipleBtn", &ToolBar::_multipleBtn},
                Field{"doubleBtn", &ToolBar::_doubleBtn}, Field{"filterBtn", &ToolBar::_filterBtn},
                Field{"shuffleBtn", &ToolBar::_shuffleBtn});
}

void ToolBar::OnEnable() {
    if (_started) return;
    _started = true;
    // The punch scales the label's parent, not the label alone. Without a parent _parent stays
    // null and the preview works without the punch.
    if (_previewTextText && _previewTextText->gameObject().Parent())
        _parent = &_previewTextText->gameObject().Parent()->transform();
    // The handler keeps a string_view, which does not own its characters, so the event name passed
    // here must outlive the button's handler.
    auto wire = [this](ImageButton* b, std::string_view event) {
        if (b) b->AddHandler([this, b, event] { OnPropClick(b, event).Forget(); });
    };
    wire(_multipleBtn, events::U2GMultipleProp::Event);
    wire(_doubleBtn, events::U2GDoubleProp::Event);
    wire(_filterBtn, events::U2GFilterProp::Event);
    wire(_shuffleBtn, events::U2GShuffleProp::Event);
}

void ToolBar::OnDestroy() {
    for (ImageButton* b : {_multipleBtn, _doubleBtn, _filterBtn, _shuffleBtn})
        if (b) b->RemoveHandler();
}

// `button` is never null here, since wire attaches a handler only to a button that exists.
eng::Task<> ToolBar::OnPropClick(ImageButton* button, std::string_view event) {
    button->Lock();
    eng::EventBus::Main().Raise(event);
    co_await eng::DelayRealtime(ClickLockMs, GetGuard());
    button->Unlock();
}

// The flags are inverted: true means a free use and so no badge. Four bools in a row are easy to
// swap, and this order differs from that of the fields.
void ToolBar::RefreshBar(bool shuffl, bool Double, bool Filter, bool multiple) {
    if (_shuffleBtn) _shuffleBtn->SetAdIcon(!shuffl);
    if (_doubleBtn) _doubleBtn->SetAdIcon(!Double);
    if (_filterBtn) _filterBtn->SetAdIcon(!Filter);
    if (_multipleBtn) _multipleBtn->SetAdIcon(!multiple);
}

void ToolBar::ShowPreview(int p) {
    _preview = p;
    // The tens choose the image: 20 gives 2, even, so image A; 30 gives 3, odd, so image B. The
    // other image is switched off so that the two never show together.
    bool odd = (p / 10) % 2 != 0;
    eng::Image* use = odd ? _previewBImage : _previewAImage;
    if (eng::Image* other = odd ? _previewAImage : _previewBImage) other->SetEnabled(false);
    if (use) {
        use->SetEnabled(true);
        use->SetColor(Utils::ConvertNodeColor(p));
    }
    if (_previewTextText) {
        std::string label = Utils::ConvertNodeString(p);
        // The size is worked out from the label before the next line moves the string away.
        _previewTextText->SetFontSize(Utils::ConvertPreviewFontSize(label));
        _previewTextText->SetText(std::move(label));
    }
    if (_parent) {
        // Each link punches again from the resting size, so quick links cannot inflate the ball.
        _punch.Kill();
        _parent->SetLocalScale({1, 1, 1});
        _punch = eng::Tweens::DoPunchScale(*_parent, {0.1f, 0.1f, 0.1f}, PunchSeconds, 1, 0.5f);
    }
    if (_previewTextText) _previewTextText->SetEnabled(true);
}

void ToolBar::HidePreview() {
    _preview.reset();
    // The punch is stopped before the scale is reset, so that it cannot go on changing the scale
    // and the next preview starts at rest.
    _punch.Kill();
    if (_parent) _parent->SetLocalScale({1, 1, 1});
    if (_previewAImage) _previewAImage->SetEnabled(false);
    if (_previewBImage) _previewBImage->SetEnabled(false);
    if (_previewTextText) _previewTextText->SetEnabled(false);
}

// Locks through SetScreenLocked, while OnPropClick uses Lock and Unlock for a single click; undo
// this one with ToolBar::Unlock.
void ToolBar::Lock() {
    for (ImageButton* b : {_multipleBtn, _doubleBtn, _filterBtn, _shuffleBtn})
        if (b) b->SetScreenLocked(true);
}

void ToolBar::Unlock() {
    for (ImageButton* b : {_multipleBtn, _doubleBtn, _filterBtn, _shuffleBtn})
        if (b) b->SetScreenLocked(false);
}

void ToolBar::SetNegativeColor(const eng::Color& color) {
    for (ImageButton* b : {_multipleBtn, _doubleBtn, _filterBtn, _shuffleBtn})
        if (b && b->BackGround()) b->BackGround()->SetColor(color);
}

}  // namespace game
