/*
 * PreLoad creates the two sprites, Init places and sizes them, and a theme event recolours them. A
 * sprite that does not exist yet is skipped, so PreLoad has to finish before Init for both to be
 * laid out.
 */
#pragma once
#include <vector>

#include "engine/core/Subscription.h"
#include <any>

#include "controller/IResolution.h"
#include "engine/app/ServiceRegistry.h"
#include "engine/assets/AssetHandle.h"
#include "engine/scene/Ref.h"

namespace eng {
class AssetLoader;
class SpriteRenderer;
}  // namespace eng

namespace game {

class ITheme;

// Places the board's outline and the background around the board and colours them by theme.
class ResolutionController : public IResolution, public eng::IDisposable {
public:
    static constexpr const char* OutlineKey = "Assets/Asset/Prefab/Game/board_outline.prefab";
    static constexpr const char* BkgKey = "Assets/Asset/Prefab/Game/board_bkg.prefab";
    // These colour the outline only; the background takes the theme's negative colour.
    static constexpr const char* DarkOutline = "#4B4B4B";
    static constexpr const char* LightOutline = "#D5D5D5";

    ResolutionController(eng::AssetLoader& vfs, ITheme& theme);
    ~ResolutionController() override;

    eng::Task<> PreLoad() override;
    void Init(Bounds view) override;

    void Dispose() override;

private:
    void OnTheme(const std::any& arg);
    void ApplyTheme();

    // Becomes null in Dispose, which reads that as a sign that it has already run.
    eng::AssetLoader* _vfs;
    eng::AssetHandle _assetOutline;
    eng::Ref<eng::SpriteRenderer> _outline;
    eng::AssetHandle _assetBkg;
    eng::Ref<eng::SpriteRenderer> _bkg;
    ITheme* _theme;
    std::vector<eng::Subscription> _handlers;  // event handlers, removed when dropped
};

}  // namespace game
