/*
 * Renders small scenes into PNG files and checks the pixels read back. The fixture starts the
 * renderer at 540 x 960 and clears scene and renderer afterwards; a typical test adds a camera and
 * sprites, canvases or texts, takes a shot and samples it at places worked out from the camera's
 * 96 pixels per unit. Canvas content gets a UiSystem::Update before the shot. Where pixels cannot
 * tell, tests use counters instead: text rasterisations, heap use, open fonts and log lines. The
 * last tests parse sprite names and rich text and size shape buckets without the renderer.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <string>
#include <vector>

#include "HeapCount.h"
#include "ScratchDir.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/RichText.h"
#include "engine/render/ShapeRaster.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/render/FontCache.h"
#include "engine/render/TextRaster.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using namespace eng;

namespace {

struct Rgba {
    uint8_t r, g, b, a;
};

// A PNG read back into memory.
class Picture {
public:
    // A file that fails to load leaves the surface null. Valid is the one call that allows for
    // this; the size and pixel calls read the surface directly, so check Valid first.
    explicit Picture(const std::filesystem::path& file) {
        SDL_Surface* loaded = IMG_Load(file.string().c_str());
        if (!loaded) return;
        // RGBA32 means the bytes lie in memory as red, green, blue, alpha whatever the machine's
        // byte order, which At relies on.
        _s.reset(SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0));
        SDL_FreeSurface(loaded);
    }
    bool Valid() const { return bool(_s); }
    int Width() const { return _s->w; }
    int Height() const { return _s->h; }
    Rgba At(int x, int y) const {
        // Rows are pitch bytes apart, which may be more than four times the width. The coordinates
        // are not checked and must lie inside the picture.
        const auto* p = static_cast<const uint8_t*>(_s->pixels) + y * _s->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }

private:
    struct Free {
        void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    };
    std::unique_ptr<SDL_Surface, Free> _s;
};

class RenderTest : public ::testing::Test {
protected:
    ScratchDir dir;
    std::filesystem::path savedAssets = Platform::AssetsDir();

    void SetUp() override {
        Platform::SetAssetsDir(LINKFALL_TEST_ASSETS);
        ASSERT_TRUE(Renderer::Main().Init(540, 960, true));
    }
    void TearDown() override {
        SceneManager::Reset();
        Renderer::Main().Shutdown();
        Platform::SetAssetsDir(savedAssets);
    }
    // A camera at the origin showing 10 world units top to bottom: 96 pixels per unit at 540 x 960.
    static Camera& MakeCamera(Color background = {0, 0, 0, 0}) {
        GameObject& o = GameObject::Create("Main Camera");
        o.transform().SetPosition({0, 0, -10});
        auto& cam = o.AddComponent<Camera>();
        cam.SetOrthographicSize(5);
        cam.SetBackground(background);
        return cam;
    }
    static SpriteRenderer& MakeSprite(Shape shape, Vec2 size, Color color, Vec3 at = {0, 0, 0}) {
        GameObject& o = GameObject::Create("Sprite");
        o.transform().SetPosition(at);
        auto& s = o.AddComponent<SpriteRenderer>();
        s.SetSprite(Sprite::Of(shape));
        s.SetSize(size);
        s.SetColor(color);
        return s;
    }
    // Needs no RenderFrame beforehand: the tests change the scene and call this directly. Shots
    // with the same name share one file, but each picture is read into memory before the next is
    // saved.
    Picture Shot(const std::string& name = "shot.png") {
        const auto file = dir / name;
        EXPECT_TRUE(Renderer::Main().SavePng(file));
        return Picture(file);
    }
};

TEST_F(RenderTest, OffscreenFramesAreSavedAsPngsOfTheRequestedSize) {
    const Int2 sizes[] = {{540, 960}, {1080, 2340}, {37, 5}};
    for (Int2 s : sizes) {
        ASSERT_TRUE(Renderer::Main().Init(s.x, s.y, true));
        EXPECT_EQ(Platform::ScreenSize(), s);
        MakeCamera(Color{1, 0, 0, 1});
        Picture p = Shot();
        ASSERT_TRUE(p.Valid());
        EXPECT_EQ(p.Width(), s.x);
        EXPECT_EQ(p.Height(), s.y);
        const Rgba c = p.At(s.x / 2, s.y / 2);
        EXPECT_EQ(c.r, 255);
        EXPECT_EQ(c.g, 0);
        SceneManager::Reset();
    }
}

TEST_F(RenderTest, SavingWithoutARendererFailsCleanly) {
    Renderer::Main().Shutdown();
    EXPECT_FALSE(Renderer::Main().SavePng(dir / "none.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "none.png"));
    ASSERT_TRUE(Renderer::Main().Init(540, 960, true));
    EXPECT_FALSE(Renderer::Main().SavePng(dir / "no-such-folder" / "x.png"));
}

// Around a disc the coverage must pass through partial values in a band about a pixel wide,
// at any size: that band holds roughly as many pixels as the circumference is long.
TEST_F(RenderTest, DiscEdgesAreAntiAliasedAtEveryScale) {
    // The background is fully transparent, so a pixel's alpha is the disc's coverage there.
    MakeCamera();
    SpriteRenderer& disc = MakeSprite(Shape::Disc, {1, 1}, {1, 1, 1, 1});
    for (float scale : {0.11f, 0.5f, 1.f, 2.37f, 5.4f}) {
        disc.transform().SetLocalScale({scale, scale, 1});
        Picture p = Shot();
        ASSERT_TRUE(p.Valid());
        EXPECT_EQ(p.At(270, 480).a, 255) << scale;
        EXPECT_EQ(p.At(0, 0).a, 0) << scale;
        // One unit is 96 pixels, so a disc of size 1 has a radius of 48. The largest scale gives
        // 259, which with the margin of 3 still fits the 270 pixels on either side.
        const float radius = scale * 48;  // pixels
        int partial = 0;
        const int reach = int(radius) + 3;
        for (int y = 480 - reach; y <= 480 + reach; ++y)
            for (int x = 270 - reach; x <= 270 + reach; ++x) {
                const uint8_t a = p.At(x, y).a;
                partial += a > 0 && a < 255;
            }
        const float circumference = 2 * 3.14159f * radius;
        // At scale 1 the circumference is about 302 pixels, so between 151 and 762 partly covered
        // ones are accepted. A hard edge would give none.
        EXPECT_GE(partial, std::max(4.f, 0.5f * circumference)) << scale;
        EXPECT_LE(partial, 2.5f * circumference + 8) << scale;  // soft, not blurred
        // The edge sits where the radius says (within a pixel and a half).
        EXPECT_GT(p.At(int(270 - radius + 2), 480).a, 127) << scale;
        EXPECT_LT(p.At(int(270 - radius - 2), 480).a, 128) << scale;
    }
}

TEST_F(RenderTest, TurnedShapesKeepSoftEdgesAndATurnAboutYSquashesTheWidth) {
    MakeCamera();
    SpriteRenderer& bar = MakeSprite(Shape::Rect, {3, 0.5f}, {1, 1, 1, 1});
    bar.transform().SetLocalEulerAngles({0, 0, 30});
    Picture turned = Shot("turned.png");
    int partial = 0;
    // The window holds the whole turned bar, which reaches about 137 pixels sideways and 93 up and
    // down from the centre at 270, 480.
    for (int y = 380; y < 580; ++y)
        for (int x = 100; x < 440; ++x) {
            const uint8_t a = turned.At(x, y).a;
            if (a > 0 && a < 255) ++partial;
        }
    EXPECT_GT(partial, 300);  // both long edges of a 288 px bar, at least a pixel wide each

    bar.transform().SetLocalEulerAngles({0, 60, 0});  // cos 60 = 0.5
    Picture squashed = Shot("squashed.png");
    int width = 0;
    // Counting pixels that are about half covered or more puts each soft edge at its true place;
    // the expected width is 288 * 0.5 = 144.
    for (int x = 0; x < 540; ++x) width += squashed.At(x, 480).a > 127;
    EXPECT_NEAR(width, 3 * 96 * 0.5, 2);
}

TEST_F(RenderTest, SortingLayerAndOrderDecideWhatIsOnTop) {
    MakeCamera(Color{0, 0, 0, 1});
    // Nearer to the camera and made later, but lower in order: drawn below.
    SpriteRenderer& red = MakeSprite(Shape::Rect, {2, 2}, {1, 0, 0, 1}, {0, 0, 1});
    red.SetSortingOrder(1);
    SpriteRenderer& green = MakeSprite(Shape::Rect, {2, 2}, {0, 1, 0, 1}, {0, 0, 0});
    green.SetSortingOrder(0);
    EXPECT_EQ(Shot().At(270, 480).r, 255);
    green.SetSortingLayer("OverUI");  // a higher layer beats any order
    EXPECT_EQ(Shot().At(270, 480).g, 255);
    // With layer and order equal, the farther drawing goes first.
    green.SetSortingLayer("Default");
    // Both are in Default with order 1 now. Seen from the camera at z = -10, red is 11 away and
    // green 10, so green is drawn last.
    green.SetSortingOrder(1);
    green.transform().SetPosition({0, 0, 0});
    EXPECT_EQ(Shot().At(270, 480).g, 255);
}

TEST_F(RenderTest, CamerasDrawOnlyTheLayersInTheirMaskAndCanvasesOnlyWithTheirCamera) {
    Camera& world = MakeCamera(Color{0, 0, 0, 1});
    world.SetCullingMask(~(1u << GameObject::UiLayer));
    SpriteRenderer& hidden = MakeSprite(Shape::Rect, {2, 2}, {1, 0, 0, 1});
    hidden.gameObject().SetLayer(GameObject::UiLayer);
    GameObject& uiCamObject = GameObject::Create("UI Camera");
    // Far to the side of the world camera, whose view is under 6 units wide, so the canvas cannot
    // appear there by chance.
    uiCamObject.transform().SetPosition({500, 0, -10});
    auto& uiCam = uiCamObject.AddComponent<Camera>();
    uiCam.SetDepth(1);
    uiCam.SetClearFlags(Camera::Clear::Nothing);
    // An empty mask, yet the coin below is drawn: for what is inside a canvas the canvas's camera
    // decides, not the mask.
    uiCam.SetCullingMask(0);
    EXPECT_EQ(Shot().At(270, 480).r, 0);

    // A canvas drawn by the UI camera, with a sprite inside it: both follow the canvas.
    auto& canvas = GameObject::Create("Canvas").AddComponent<Canvas>();
    canvas.SetRenderCamera(&uiCam);
    GameObject& inside = GameObject::Create("Coin", &canvas.gameObject());
    auto& coin = inside.AddComponent<SpriteRenderer>();
    coin.SetSize({200, 200});  // canvas units
    coin.SetColor({0, 0, 1, 1});
    UiSystem::Update();
    const Rgba c = Shot().At(270, 480);
    EXPECT_EQ(c.b, 255);
    EXPECT_EQ(c.r, 0);
}

TEST_F(RenderTest, UnchangedTextIsNotRasterisedAgain) {
    MakeCamera();
    GameObject& label = GameObject::Create("Label");
    auto& mesh = label.AddComponent<TextMesh>();
    mesh.SetText("512");
    auto& canvas = GameObject::Create("Canvas").AddComponent<Canvas>();
    auto& text = GameObject::Create("Score", &canvas.gameObject()).AddComponent<Text>();
    text.SetText("1.23K");
    UiSystem::Update();

    const uint64_t start = TextRaster::Rasterisations();
    Renderer::Main().RenderFrame();
    EXPECT_EQ(TextRaster::Rasterisations(), start + 2);
    struct Step { const char* what; std::function<void()> change; int rasters; };
    // The steps build on one another. An untagged text takes a new colour with its old raster, but
    // a tagged one is rasterised again when its base colour changes. A scale of 1.03 keeps the
    // raster, while 2 needs a new one.
    const Step steps[] = {
        {"nothing", [] {}, 0},
        {"colour of untagged texts", [&] { mesh.SetColor({1, 0, 0, 1}); text.SetColor({0, 1, 0, 0.5f}); }, 0},
        {"a little scale", [&] { label.transform().SetLocalScale({1.03f, 1.03f, 1}); }, 0},
        {"a move", [&] { label.transform().SetPosition({1, 1, 0}); }, 0},
        {"the text", [&] { mesh.SetText("1K"); }, 1},
        {"the same text again", [&] { mesh.SetText("1K"); }, 0},
        {"the font size", [&] { text.SetFontSize(80); }, 1},
        {"a large scale", [&] { label.transform().SetLocalScale({2, 2, 1}); }, 1},
        {"a colour tag", [&] { text.SetText("<color=#FF0000FF>1.23K</color>"); }, 1},
        {"the colour of a tagged text", [&] { text.SetColor({1, 1, 1, 1}); }, 1},
    };
    for (const Step& s : steps) {
        const uint64_t before = TextRaster::Rasterisations();
        s.change();
        Renderer::Main().RenderFrame();
        // The second frame shows that a change is paid for once, not in each frame.
        Renderer::Main().RenderFrame();
        EXPECT_EQ(TextRaster::Rasterisations() - before, uint64_t(s.rasters)) << s.what;
    }
}

// Score pop-ups come and go with every move. Once a few have come and gone, a new one takes the
// texture of one gone (SDL allocates for every texture it makes): making it allocates no more than
// rasterising the same text anew into a text kept all along.
TEST_F(RenderTest, TextsMadeAndDroppedTakeTheTexturesOfTextsGone) {
    if (!HeapCount::kWorks) GTEST_SKIP() << "allocations are counted through the address sanitizer's hooks";
    TextStyle style;
    style.pixelSize = 40;
    style.color = {1, 0.8f, 0.2f, 1};
    const char* const pops[] = {"+120", "+1250", "x3", "COMBO x2", "+45"};
    const auto popUp = [&](const char* text) {
        // Destroyed when the lambda returns, which frees its texture for the next pop-up.
        TextRaster pop;
        return pop.Update(text, style);
    };
    // Two rounds let the caches and the stock of free textures fill before anything is counted.
    for (int round = 0; round < 2; ++round)
        for (const char* text : pops) ASSERT_TRUE(popUp(text));
    TextRaster kept;
    ASSERT_TRUE(kept.Update("+888888888", style));
    for (const char* text : pops) {
        SCOPED_TRACE(text);
        const uint64_t rasterised = HeapCount::Of([&] { EXPECT_TRUE(kept.Update(text, style)); });
        bool made = false;
        // The result is carried out through made, so that the check itself adds nothing to this
        // count.
        EXPECT_LE(HeapCount::Of([&] { made = popUp(text); }), rasterised);
        EXPECT_TRUE(made);
    }
}

// Texts at ever new sizes (a long scale animation, many labels) keep the open fonts, and so
// their glyph caches, within the budget; the sizes in use stay open and are not opened again.
TEST_F(RenderTest, OpenFontsStayWithinTheirBudget) {
    FontCache& fonts = Renderer::Main().Fonts();
    // Raised with each request, so each one counts as a frame of its own and the cache can tell
    // which sizes are in recent use.
    uint64_t frame = 0;
    FontCache::Face* body = fonts.Get(FontCache::DefaultFont, 24, ++frame);
    ASSERT_NE(body, nullptr);
    int64_t largest = 0;
    // Runs through 8, 11, 14 up to 200 and skips 24, so the sweep itself never asks for the body
    // size.
    for (int size = 8; size <= 200; size += 3) {
        ASSERT_NE(fonts.Get(FontCache::DefaultFont, size, ++frame), nullptr);
        // The body text is drawn every frame in between.
        EXPECT_EQ(fonts.Get(FontCache::DefaultFont, 24, ++frame), body) << size;
        largest = std::max(largest, int64_t(size) * size);
        EXPECT_LE(fonts.OpenCount(), FontCache::MaxOpen) << size;
        // Area is measured as size squared. A face bigger than the budget still has to open, so
        // the limit is at least the largest face plus the body's: at size 200 that is 40000 + 576
        // = 40576.
        EXPECT_LE(fonts.OpenArea(), std::max(FontCache::AreaBudget, largest + 24 * 24)) << size;
    }
    // The most recent sizes are still open: asking for them again opens nothing new.
    const size_t open = fonts.OpenCount();
    FontCache::Face* last = fonts.Get(FontCache::DefaultFont, 200, ++frame);
    EXPECT_EQ(fonts.Get(FontCache::DefaultFont, 200, ++frame), last);
    EXPECT_EQ(fonts.OpenCount(), open);
}

TEST_F(RenderTest, TextIsDrawnInItsColourWithColourTags) {
    MakeCamera(Color{0, 0, 0, 1});
    auto& canvas = GameObject::Create("Canvas").AddComponent<Canvas>();
    auto& text = GameObject::Create("T", &canvas.gameObject()).AddComponent<Text>();
    text.Rect().SetSizeDelta({1080, 400});
    text.SetFontSize(200);
    text.SetColor({0, 1, 0, 1});
    text.SetText("\xe2\x96\x88<color=#FF0000FF>\xe2\x96\x88</color>");  // two full blocks, the second red
    UiSystem::Update();
    Picture p = Shot();
    int red = 0, green = 0;
    // The middle row of the picture crosses both blocks, whose solid glyphs leave no gaps to hit.
    // The bounds keep blended edge pixels out of both counts.
    for (int x = 0; x < 540; ++x) {
        const Rgba c = p.At(x, 480);
        red += c.r > 200 && c.g < 50;
        green += c.g > 200 && c.r < 50;
    }
    EXPECT_GT(red, 20);
    EXPECT_GT(green, 20);
}

TEST_F(RenderTest, TexturesLoadByKeyAndGreyscaleDrawsTheirLuminance) {
    // A 4 x 4 pure red PNG under a scratch assets folder.
    SDL_Surface* red = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(red, nullptr, SDL_MapRGBA(red->format, 255, 0, 0, 255));
    std::filesystem::create_directories(dir / "Tex");
    ASSERT_EQ(IMG_SavePNG(red, (dir / "Tex/red.png").string().c_str()), 0);
    SDL_FreeSurface(red);
    Platform::SetAssetsDir(dir.Path());
    ASSERT_TRUE(Renderer::Main().Init(540, 960, true));  // fresh caches for the new folder

    MakeCamera(Color{0, 0, 0, 1});
    auto& colour = MakeSprite(Shape::Rect, {2, 2}, {1, 1, 1, 1}, {-2, 0, 0});
    colour.SetSprite(Sprite::Texture("Tex/red.png"));
    auto& canvas = GameObject::Create("Canvas").AddComponent<Canvas>();
    auto& grey = GameObject::Create("Grey", &canvas.gameObject()).AddComponent<Image>();
    grey.SetSprite(Sprite::Texture("Tex/red.png"));
    grey.SetGreyscale(true);
    grey.Rect().SetSizeDelta({200, 200});
    auto& missing = MakeSprite(Shape::Rect, {2, 2}, {1, 1, 1, 1}, {2, 0, 0});
    missing.SetSprite(Sprite::Texture("Tex/none.png"));
    UiSystem::Update();
    log::Capture capture;
    Picture p = Shot();
    // A second frame, so that a report made each frame would be counted twice.
    Renderer::Main().RenderFrame();
    // The sprite stands 2 units left of the centre, 2 * 96 = 192 pixels.
    const Rgba c = p.At(270 - 192, 480);
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.g, 0);
    const Rgba g = p.At(270, 480);
    EXPECT_EQ(g.r, g.g);
    EXPECT_EQ(g.g, g.b);
    // Red weighs 0.299 in the Rec. 601 luma, and 0.299 * 255 is about 76.
    EXPECT_NEAR(g.r, 76, 2);  // red's luminance
    EXPECT_EQ(p.At(270 + 192, 480).r, 0);  // the missing texture draws nothing
    int reports = 0;
    for (const std::string& line : capture.Lines()) reports += line.find("Tex/none.png") != std::string::npos;
    EXPECT_EQ(reports, 1);  // reported once, not every frame
}

TEST(SpriteParse, NamesShapesAndTextures) {
    struct Case { const char* text; std::optional<Sprite> expected; };
    // A ring without a number gets 0.2 and too large a one is limited to 1, while a negative,
    // unreadable or NaN corner radius is refused. A number after a disc is refused too, and a bare
    // extension names no texture.
    const Case cases[] = {
        {"disc", Sprite::Of(Shape::Disc)},
        {"ring:0.3", Sprite::Of(Shape::Ring, 0.3f)},
        {"ring", Sprite::Of(Shape::Ring, 0.2f)},
        {"ring:4", Sprite::Of(Shape::Ring, 1.f)},
        {"roundrect:24", Sprite::Of(Shape::RoundedRect, 24)},
        {"capsule", Sprite::Of(Shape::Capsule)},
        {"glow", Sprite::Of(Shape::Glow)},
        {"rect", Sprite::Of(Shape::Rect)},
        {"Assets/Asset/Texture/coin.png", Sprite::Texture("Assets/Asset/Texture/coin.png")},
        {"disc:2", std::nullopt},
        {"roundrect:-1", std::nullopt},
        {"roundrect:abc", std::nullopt},
        {"roundrect:nan", std::nullopt},
        {"hexagon", std::nullopt},
        {"", std::nullopt},
        {".png", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(Sprite::Parse(c.text), c.expected) << c.text;
}

TEST(RichTextParse, SplitsColourTagsAndLineBreaks) {
    using RichText::Run;
    std::vector<Run> runs;
    // Tags nest: closing the inner one brings back the outer colour, so d has b's colour again.
    // Eight digits include alpha, 0x80 = 128; six leave it out.
    EXPECT_TRUE(RichText::Parse("a<color=#FF000080>b<color=#00FF00>c</color>d</color>e", runs));
    ASSERT_EQ(runs.size(), 5u);
    const std::string texts[] = {"a", "b", "c", "d", "e"};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(runs[i].text, texts[i]);
    EXPECT_FALSE(runs[0].color);
    EXPECT_EQ(*runs[1].color, Color::RGBA8(255, 0, 0, 128));
    EXPECT_EQ(*runs[2].color, Color::RGBA8(0, 255, 0));
    EXPECT_EQ(*runs[3].color, Color::RGBA8(255, 0, 0, 128));
    EXPECT_FALSE(runs[4].color);

    // A false result means no tag was recognised. A colour name, a short code and a stray closing
    // tag stay in the text as they are, and the earlier runs are replaced, not added to.
    EXPECT_FALSE(RichText::Parse("x <color=red>y</color> </color> <color=#12>", runs));  // all literal
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text, "x <color=red>y</color> </color> <color=#12>");

    // The carriage return is dropped, and a newline at the end marks the last run instead of
    // adding an empty one.
    RichText::Parse("one\r\ntwo\n", runs);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "one");
    EXPECT_TRUE(runs[0].lineBreak);
    EXPECT_EQ(runs[1].text, "two");
    EXPECT_TRUE(runs[1].lineBreak);
}

TEST(ShapeRasterTest, BucketsStayCloseToTheSizeAsked) {
    for (float px = 1; px < 2000; px *= 1.07f) {
        const int b = ShapeRaster::Bucket(px);
        // Up to 64 pixels the bucket may be off by one pixel, above that by 3.5 percent: 35 pixels
        // at 1000.
        EXPECT_LE(std::abs(b - px) / px, px <= 64 ? 1.0f / px + 1e-4f : 0.035f) << px;
    }
    // Zero and negative sizes still give a bucket of 1, so a raster has at least one pixel; huge
    // sizes stay within 2048.
    EXPECT_EQ(ShapeRaster::Bucket(0), 1);
    EXPECT_EQ(ShapeRaster::Bucket(-5), 1);
    EXPECT_LE(ShapeRaster::Bucket(1e9f), 2048);
}

}  // namespace
