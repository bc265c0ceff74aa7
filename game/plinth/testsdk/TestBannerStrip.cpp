#include "plinth/testsdk/TestBannerStrip.h"

#include <string>
#include <utility>

#include "engine/core/Platform.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "plinth/testsdk/TestSdkUi.h"

namespace PlinthNS::testsdk {

TestBannerStrip& TestBannerStrip::Create(std::string_view placement, int width, int height,
                                         std::function<void()> onClick) {
    eng::GameObject& root = eng::GameObject::Create(RootName);
    // One below the full-screen test advert's order, so that the advert covers the banner.
    auto& canvas = ui::OverlayCanvas(root, ui::OverlayOrder - 1);
    // One canvas unit per pixel: the banner's size is asked in pixels.
    eng::Int2 screen = eng::Platform::ScreenSize();
    // A side of 0 or less becomes 1, which keeps the reference resolution positive.
    canvas.SetReferenceResolution({float(screen.x > 0 ? screen.x : 1), float(screen.y > 0 ? screen.y : 1)});
    auto& strip = root.AddComponent<TestBannerStrip>();
    strip._width = width;
    strip._height = height;

    eng::GameObject& body = eng::GameObject::Create("Strip", &root);
    auto& image = body.AddComponent<eng::Image>();
    image.SetColor(ui::Html("#2E3440"));
    body.AddComponent<eng::Button>().AddListener(std::move(onClick));
    ui::Label(body, "Label", "Test banner · " + std::string(placement), float(height) * 0.35f, {0.5f, 0.5f},
              {float(width), float(height)});
    // Needs the stored size and the "Strip" child, so it comes last; a new banner starts at the
    // bottom.
    strip.Place(false);
    return strip;
}

void TestBannerStrip::Place(bool top) {
    _top = top;
    eng::GameObject* body = gameObject().FindChild("Strip");
    if (!body) return;
    auto* rect = body->GetComponent<eng::RectTransform>();
    // The same y serves anchors and pivot: at 1 the strip's top edge meets the screen's top, at 0
    // the bottom edges meet, so no offset is needed and the strip stays wholly inside vertically
    // if it is no taller than the screen.
    float y = top ? 1.f : 0.f;
    rect->SetAnchorMin({0.5f, y});
    rect->SetAnchorMax({0.5f, y});
    rect->SetPivot({0.5f, y});
    rect->SetSizeDelta({float(_width), float(_height)});
    rect->SetAnchoredPosition({0, 0});
}

}  // namespace PlinthNS::testsdk
