#pragma once
#include <optional>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/task/Task.h"
#include "engine/tween/Tween.h"

namespace eng {
class Image;
class Text;
class Transform;
}  // namespace eng

namespace game {

class ImageButton;

// The tool bar of the game screen: the four prop buttons and the preview of the value the chain
// being dragged would make.
class ToolBar : public eng::Component {
public:
    // A prop button stays locked this long after its click (on the system timer).
    static constexpr int ClickLockMs = 330;
    static constexpr float PunchSeconds = 0.222f;

    // "previewAImage", "previewBImage" (objects with an image), "previewTextText" (object with a
    // text), "multipleBtn", "doubleBtn", "filterBtn", "shuffleBtn" (objects with an ImageButton).
    void Deserialize(const eng::PrefabReader& reader) override;
    void OnEnable() override;
    void OnDestroy() override;

    // Whether each prop has a free use; a prop without one shows its advert badge.
    void RefreshBar(bool shuffl, bool Double, bool Filter, bool multiple);
    void ShowPreview(int p);
    void HidePreview();
    // The value the preview shows, none while it is hidden (the dump's "preview").
    std::optional<int> Preview() const { return _preview; }
    void Lock();
    void Unlock();
    void SetNegativeColor(const eng::Color& color);

private:
    eng::Task<> OnPropClick(ImageButton* button, std::string_view event);

    eng::Image* _previewAImage = nullptr;
    eng::Image* _previewBImage = nullptr;
    eng::Text* _previewTextText = nullptr;
    ImageButton* _multipleBtn = nullptr;
    ImageButton* _doubleBtn = nullptr;
    ImageButton* _filterBtn = nullptr;
    ImageButton* _shuffleBtn = nullptr;
    eng::Transform* _parent = nullptr;
    eng::Tween _punch;
    bool _started = false;
    std::optional<int> _preview;
};

}  // namespace game
