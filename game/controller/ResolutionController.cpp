#include "controller/ResolutionController.h"

#include "controller/ITheme.h"
#include "core/GameEvents.h"
#include "engine/app/EventBus.h"
#include "engine/scene/AssetError.h"
#include "engine/assets/AssetLoader.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"

namespace game {

namespace {

// The outline sits a cell's margin inside the view; the background covers any screen.
constexpr float OutlineInset = 0.4f;
constexpr eng::Vec2 BkgSize{100, 100};

eng::SpriteRenderer& InstantiateSprite(const eng::AssetHandle& asset) {
    return asset.InstantiateRoot<eng::SpriteRenderer>(nullptr, "SpriteRenderer");
}

}  // namespace

ResolutionController::ResolutionController(eng::AssetLoader& vfs, ITheme& theme) : _vfs(&vfs), _theme(&theme) {
    eng::EventBus& bus = eng::EventBus::Main();
    _handlers.push_back(bus.Subscribe(events::U2GTheme::Event, this, &ResolutionController::OnTheme));
}

ResolutionController::~ResolutionController() { Dispose(); }

eng::Task<> ResolutionController::PreLoad() {
    _assetOutline = co_await _vfs->LoadAsync(OutlineKey);
    _outline = &InstantiateSprite(_assetOutline);
    _assetBkg = co_await _vfs->LoadAsync(BkgKey);
    _bkg = &InstantiateSprite(_assetBkg);
}

void ResolutionController::Init(Bounds view) {
    eng::Vec3 at = view.center + eng::Vec3{0, 0, 1};
    if (_outline) {
        _outline->transform().SetPosition(at);
        _outline->SetSize({view.size.x - OutlineInset, view.size.y - OutlineInset});
    }
    if (_bkg) {
        _bkg->transform().SetPosition(at);
        _bkg->SetSize(BkgSize);
    }
    // The outline too: a game that starts in the light theme would otherwise show the dark
    // outline of the asset until the theme is switched.
    ApplyTheme();
}

void ResolutionController::ApplyTheme() {
    if (!_theme) return;
    // A window of a shape the game does not lay out for shows bars around the board's background:
    // they take its colour, so the screen looks wider or taller rather than framed.
    eng::Renderer::Main().SetBarColor(_theme->GetNegativesColor());
    if (_bkg) {
        _bkg->SetColor(_theme->GetNegativesColor());
        const auto& children = _bkg->gameObject().Children();
        if (!children.empty()) children.front()->SetActive(!_theme->DarkTheme());
    }
    if (_outline) _outline->SetColor(eng::Color::FromHtml(_theme->DarkTheme() ? DarkOutline : LightOutline).value());
}

void ResolutionController::OnTheme(const std::any&) { ApplyTheme(); }

void ResolutionController::Dispose() {
    if (!_vfs) return;
    _handlers.clear();
    _theme = nullptr;
    _vfs = nullptr;
    if (auto* outline = _outline.get()) eng::GameObject::Destroy(outline->gameObject());
    if (auto* bkg = _bkg.get()) eng::GameObject::Destroy(bkg->gameObject());
    _outline = nullptr;
    _bkg = nullptr;
    _assetOutline.Release();
    _assetBkg.Release();
}

}  // namespace game
