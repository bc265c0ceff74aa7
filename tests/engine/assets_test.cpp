/*
 * Exercises asset loading from a scratch folder: shared and counted assets, key resolution, prefab
 * parsing and instantiation, loads that wait for a frame, image decoding, and the provider that
 * offers the loader as a service. The tests of the fixture write or copy files into that folder
 * and load them by key through a loader rooted there. A prefab goes through two stages, Load for
 * the shape of the file and Instantiate for property values and references, and the tests pin down
 * which errors belong to which stage. Probe is the component whose fields show what Instantiate
 * delivered. Objects land in the shared scene, which the fixture resets after each test; component
 * type registrations are not undone by it.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScratchDir.h"
#include "SoundFiles.h"
#include "engine/app/ServiceRegistry.h"
#include "engine/scene/AssetError.h"
#include "engine/assets/AssetLoader.h"
#include "engine/assets/AssetLoaderProvider.h"
#include "engine/scene/ComponentTypes.h"
#include "engine/assets/Prefab.h"
#include "engine/render/TextureAsset.h"
#include "engine/runner/Engine.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/task/Scheduler.h"

using namespace eng;

namespace {

// A component that reads one property of every kind and remembers what Awake could see.
struct Probe : Component {
    // The initial speed, count and label differ from the fallbacks in Deserialize (0 against 1.5,
    // 0 against 7, empty against "none"), so a property read with its fallback can be told from
    // one that was never read.
    float speed = 0;
    int count = 0;
    bool flag = false;
    std::string label;
    Color tint;
    Vec2 size;
    Vec3 offset;
    std::vector<int> steps;
    std::vector<std::string> names;
    GameObject* target = nullptr;
    Probe* peer = nullptr;
    std::vector<GameObject*> list;
    // Keeps three outcomes apart: this text when Awake never ran, an empty string when it ran
    // without a peer, and otherwise the peer's label as it stood at that moment.
    std::string peerLabelAtAwake = "(no awake)";

    // The second argument is what a field gets when the prefab does not give the property.
    // References are written as paths from the prefab's root, with "." for the root itself.
    void Deserialize(const PrefabReader& r) override {
        speed = r.Float("speed", 1.5f);
        count = r.Int("count", 7);
        flag = r.Bool("flag", false);
        label = r.String("label", "none");
        tint = r.Color("tint", Color{0, 0, 0, 1});
        size = r.Vec2("size");
        offset = r.Vec3("offset");
        steps = r.Ints("steps");
        names = r.Strings("names");
        target = r.Object("target");
        // The peer may not have read its own properties yet at this point, so its label is looked
        // at only in Awake.
        peer = r.Component<Probe>("peer");
        list = r.Objects("list");
    }
    void Awake() override { peerLabelAtAwake = peer ? peer->label : ""; }
};

// Moves the clock before the engine steps, so the step already works with the new time. A load
// that waits for a frame finishes only through such a step; the default is about one frame at 60
// per second.
void StepFrame(float dt = 0.016f) {
    Time().Advance(dt);
    Engine::StepWithoutWindow();
}

// Each test gets its own folder and its own loader, so nothing cached under a key in one test can
// answer for the same key in another.
class AssetsTest : public ::testing::Test {
protected:
    // Runs before every test; registering the same class again under the same name is allowed,
    // which ComponentTypesTest checks.
    void SetUp() override { ComponentTypes::Register<Probe>("Probe"); }
    // Runs before the members are destroyed, so the scene is reset while the loader and its folder
    // still exist.
    void TearDown() override { SceneManager::Reset(); }

    // Creates the folders named in the key first, since "P/Node.prefab" may point into one that is
    // not there yet. Writing a key a second time replaces the content, which the reload check
    // relies on.
    void Write(const std::string& key, const std::string& text) {
        std::filesystem::create_directories((dir / key).parent_path());
        ScratchDir::WriteBytes(dir / key, text);
    }
    void CopyGameSound(const std::string& from, const std::string& key) {
        std::filesystem::create_directories((dir / key).parent_path());
        // copy_file throws when the target exists, so within a test each key can be copied to only
        // once.
        std::filesystem::copy_file(std::filesystem::path(LINKFALL_TEST_ASSETS) / "Assets/Asset/Audio" / from, dir / key);
    }
    // The AssetError a load throws; fails the test when none is thrown.
    AssetError LoadError(const std::string& key) {
        // Only AssetError is caught; an exception of another type leaves the helper and fails the
        // test by itself.
        try {
            loader.Load(key);
        } catch (const AssetError& e) {
            return e;
        }
        // FAIL() returns without a value and would not compile here. ADD_FAILURE records the
        // failure and goes on, so the caller still gets an error object to check.
        ADD_FAILURE() << "loading \"" << key << "\" did not fail";
        return AssetError(key, "");
    }

    // Must stay above the loader: the loader is initialised with this folder's path, and members
    // are destroyed in reverse order, so the loader goes before the folder.
    ScratchDir dir;
    AssetLoader loader{dir.Path()};
};

TEST_F(AssetsTest, OneAssetPerKeyCountedAndFreedOnLastRelease) {
    Write("Data/a.json", "first");
    AssetHandle h1 = loader.Load("Data/a.json");
    AssetHandle h2 = loader.Load("Data/a.json");
    // Compares addresses, not characters, because a second read of the file would give equal
    // characters too.
    EXPECT_EQ(h1.Text().data(), h2.Text().data()) << "a loaded key is shared, not read again";
    EXPECT_EQ(loader.RefCount("Data/a.json"), 2);
    {
        AssetHandle copy = h1;
        EXPECT_EQ(loader.RefCount("Data/a.json"), 3);
    }
    EXPECT_EQ(loader.RefCount("Data/a.json"), 2);
    h1.Release();
    EXPECT_FALSE(h1.Valid());
    // The count went from 2 to 1, and h2 alone keeps the asset loaded.
    EXPECT_TRUE(loader.IsLoaded("Data/a.json"));
    h2.Release();
    EXPECT_FALSE(loader.IsLoaded("Data/a.json"));
    // Asking for the count of a key that is not loaded gives 0 rather than an error.
    EXPECT_EQ(loader.RefCount("Data/a.json"), 0);

    // Freed means gone: the next load reads the file again.
    Write("Data/a.json", "second");
    EXPECT_EQ(loader.Load("Data/a.json").Text(), "second");
}

TEST_F(AssetsTest, AClipTakenFromAHandleKeepsItsAssetAlive) {
    AudioDevice::Main().Open(true);
    std::filesystem::create_directories(dir / "Audio");
    // 2205 samples at 22050 per second make the 0.1 s expected below.
    sound_files::WriteWav(dir / "Audio/beep.wav", 22050, 2205);
    AssetHandle handle = loader.Load("Audio/beep.wav");
    std::shared_ptr<const AudioClip> clip = handle.Clip();
    // From here on the clip is the only owner. The asset has to stay loaded although no handle is
    // left, and go as soon as the clip is reset.
    handle.Release();
    EXPECT_TRUE(loader.IsLoaded("Audio/beep.wav"));
    EXPECT_NEAR(clip->LengthSeconds(), 0.1, 1e-3);
    clip.reset();
    EXPECT_FALSE(loader.IsLoaded("Audio/beep.wav"));
}

TEST_F(AssetsTest, SoundKeysFindOggThenMp3) {
    AudioDevice::Main().Open(true);
    CopyGameSound("game_connect1.ogg", "Audio/only_ogg.ogg");
    CopyGameSound("pp_fly.mp3", "Audio/only_mp3.mp3");
    CopyGameSound("game_connect1.ogg", "Audio/both.ogg");
    CopyGameSound("pp_fly.mp3", "Audio/both.mp3");
    // A key without an extension prefers the Ogg file: with both files present "Audio/both"
    // resolves to "Audio/both.ogg", and the MP3 is reached only by writing its extension.
    struct Case {
        const char* key;
        const char* resolved;
    } cases[] = {
        {"Audio/only_ogg", "Audio/only_ogg.ogg"},
        {"Audio/only_mp3", "Audio/only_mp3.mp3"},
        {"Audio/both", "Audio/both.ogg"},
        {"Audio/both.mp3", "Audio/both.mp3"},
    };
    for (const Case& c : cases) {
        AssetHandle h = loader.Load(c.key);
        // The handle reports the key of the file that was found, not the shorter one that was
        // asked for.
        EXPECT_EQ(h.Key(), c.resolved) << c.key;
        // Has to stop the test, because the next line dereferences the clip.
        ASSERT_TRUE(h.Clip()) << c.key;
        EXPECT_GT(h.Clip()->LengthSeconds(), 0.1f) << c.key;
    }
    // With and without the extension the key names one asset.
    AssetHandle a = loader.Load("Audio/only_ogg");
    AssetHandle b = loader.Load("Audio/only_ogg.ogg");
    EXPECT_EQ(a.Clip().get(), b.Clip().get());
    // The handles of the loop above died with their iterations, so only a and b count. The count
    // is asked for under the resolved key.
    EXPECT_EQ(loader.RefCount("Audio/only_ogg.ogg"), 2);
}

TEST_F(AssetsTest, BadKeysNameTheKeyAndTheProblem) {
    struct Case {
        std::string key;
        const char* problem;
    } cases[] = {
        {"Assets/Asset/Prefab/Game/Missing.prefab", "file not found"},
        {"Assets/Asset/Audio/none", "file not found"},
        {"../outside.txt", "\"..\""},
        {"Data/../../outside.txt", "\"..\""},
        {"/etc/hostname", "inside the assets folder"},
        {"", "empty key"},
    };
    for (const Case& c : cases) {
        AssetError e = LoadError(c.key);
        // The error carries the key exactly as it was asked for: for "Assets/Asset/Audio/none" no
        // extension is added.
        EXPECT_EQ(e.Key(), c.key);
        // The quotes belong to the text searched for, so the check means something even for the
        // empty key, which must appear as a pair of quotes.
        EXPECT_NE(std::string(e.what()).find("\"" + c.key + "\""), std::string::npos) << e.what();
        EXPECT_NE(e.Problem().find(c.problem), std::string::npos) << c.key << ": " << e.what();
    }
}

TEST_F(AssetsTest, BrokenPrefabsFailTheirLoadWithTheProblem) {
    // Includes itself, so following its children would never end. The last case reaches it from
    // another file, so the loop does not start at the file being loaded.
    Write("P/Self.prefab", R"({"children": [{"prefab": "P/Self.prefab"}]})");
    std::string deep;
    // Opens 100 levels and closes none. The error has to be the one about nesting, so the depth
    // limit must strike before the parser meets the missing end.
    for (int i = 0; i < 100; ++i) deep += R"({"name": "n", "children": [)";
    struct Case {
        std::string text;
        const char* problem;
    } cases[] = {
        {R"({"name": "A", )", "not valid JSON"},
        {"", "not valid JSON"},
        {deep, "nesting deeper"},
        {"[1, 2]", "expected an object"},
        {R"({"components": [{"type": "Nope"}]})", "unknown component type \"Nope\""},
        {R"({"components": [{"speed": 1}]})", "needs a \"type\""},
        {R"({"components": {"type": "Probe"}})", "\"components\" must be a list"},
        {R"({"colour": "#FFF"})", "unknown member \"colour\""},
        {R"({"children": [{"active": true}]})", "\"name\" is missing"},
        {R"({"children": [{"name": "a/b"}]})", "cannot contain '/'"},
        {R"({"position": [1]})", "\"position\" must be"},
        {R"({"active": "yes"})", "\"active\" must be"},
        {R"({"layer": 40})", "\"layer\" must be"},
        {R"({"children": [{"prefab": "P/Missing.prefab"}]})", "file not found"},
        {R"({"children": [{"prefab": "P/Self.prefab"}]})", "includes itself"},
    };
    int i = 0;
    for (const Case& c : cases) {
        std::string key = "P/Broken" + std::to_string(i++) + ".prefab";
        Write(key, c.text);
        // Every case fails in Load itself, with nothing instantiated: even an unknown component
        // type or a missing nested file is found while parsing.
        AssetError e = LoadError(key);
        // The key is that of the file asked for, also when the fault lies in a nested one: the
        // case with P/Missing.prefab is reported under P/Broken13.prefab.
        EXPECT_EQ(e.Key(), key);
        EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << c.text << "\n -> " << e.what();
    }
}

TEST_F(AssetsTest, InstantiateBuildsTheTreeWithPropertiesAndReferences) {
    // The root refers to Bkg1's component and Bkg1 refers back to the root's, so finishing one
    // object completely before building the other could not resolve both.
    Write("P/Node.prefab", R"({
        "name": "Node", "position": [1, 2, 3], "scale": 2, "layer": 5,
        "components": [{"type": "Probe", "speed": 4.5, "count": -3, "flag": true, "label": "root",
                        "tint": "#FF000080", "size": [1, 2], "offset": [1, 2], "steps": [1, 2, 3],
                        "names": ["a", "b"], "target": "Bkg1/Glow", "peer": "Bkg1", "list": [".", "Bkg1", null]}],
        "children": [
            {"name": "Bkg1", "rotation": [0, 0, 90],
             "components": [{"type": "Probe", "label": "bkg", "peer": "."}],
             "children": [{"name": "Glow", "active": false}]},
            {"name": "Off", "components": [{"type": "Probe", "enabled": false}]}
        ]})");
    AssetHandle asset = loader.Load("P/Node.prefab");
    GameObject& parent = GameObject::Create("Parent");
    GameObject& node = asset.Instantiate(&parent);

    EXPECT_EQ(node.Parent(), &parent);
    EXPECT_EQ(node.Name(), "Node");
    EXPECT_EQ(node.transform().LocalPosition(), Vec3(1, 2, 3));
    // A single number for the scale fills all three axes.
    EXPECT_EQ(node.transform().LocalScale(), Vec3(2, 2, 2));
    GameObject* bkg = node.FindChild("Bkg1");
    // FindChild takes a path of names split by '/', which is why a name with that character is
    // refused. It also has to find Glow although Glow is inactive.
    GameObject* glow = node.FindChild("Bkg1/Glow");
    ASSERT_TRUE(bkg && glow);
    EXPECT_EQ(bkg->transform().LocalEulerAngles(), Vec3(0, 0, 90));
    EXPECT_FALSE(glow->ActiveSelf());
    EXPECT_EQ(glow->Layer(), 5) << "children take the layer of their parent";

    Probe* p = node.GetComponent<Probe>();
    ASSERT_TRUE(p);
    EXPECT_FLOAT_EQ(p->speed, 4.5f);
    EXPECT_EQ(p->count, -3);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->label, "root");
    // Compared as hex text, which avoids an exact comparison of the alpha 0x80, 128 of 255, as a
    // fraction.
    EXPECT_EQ(p->tint.ToHtmlRGBA(), "#FF000080");
    EXPECT_EQ(p->size, Vec2(1, 2));
    // Two numbers are enough for a three-part vector; z becomes 0.
    EXPECT_EQ(p->offset, Vec3(1, 2, 0));
    EXPECT_EQ(p->steps, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(p->names, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(p->target, glow);
    EXPECT_EQ(p->peer, bkg->GetComponent<Probe>());
    // The null entry stays in the list as a null pointer instead of being dropped, so later
    // entries keep their positions.
    EXPECT_EQ(p->list, (std::vector<GameObject*>{&node, bkg, nullptr}));
    EXPECT_EQ(p->peerLabelAtAwake, "bkg") << "Awake runs after every component read its properties";
    EXPECT_EQ(bkg->GetComponent<Probe>()->peer, p) << "\".\" is the prefab's root";

    // This component gives no properties, so its values must be the fallbacks from Deserialize.
    // Being disabled does not keep it from being read.
    Probe* defaults = node.FindChild("Off")->GetComponent<Probe>();
    EXPECT_FALSE(defaults->Enabled());
    EXPECT_FLOAT_EQ(defaults->speed, 1.5f);
    EXPECT_EQ(defaults->count, 7);
    EXPECT_EQ(defaults->label, "none");
    EXPECT_EQ(defaults->target, nullptr);

    // Each instance is its own tree.
    GameObject& second = asset.Instantiate(nullptr);
    EXPECT_EQ(second.Parent(), nullptr);
    // The first instance is still in the scene, so a reference that leaked across instances would
    // point at its live Glow object and be caught here.
    EXPECT_NE(second.GetComponent<Probe>()->target, glow);
    EXPECT_EQ(second.GetComponent<Probe>()->target, second.FindChild("Bkg1/Glow"));
}

TEST_F(AssetsTest, PropertyErrorsNameObjectAndPropertyAndLeaveNoHalfTree) {
    // These values pass the parser and fail only when a component reads them, which is why the
    // message can name object, component and property. 3000000000 lies above 2147483647, the
    // largest 32-bit int, and must be refused, not wrapped.
    struct Case {
        const char* component;
        const char* message;
    } cases[] = {
        {R"({"type": "Probe", "speed": "fast"})", R"(object "Root/Child", Probe.speed: expected a number)"},
        {R"({"type": "Probe", "count": 3000000000})", "Probe.count: 3000000000 is out of range"},
        {R"({"type": "Probe", "count": 1.5})", "Probe.count: expected an integer"},
        {R"({"type": "Probe", "tint": "#GG0000"})", "Probe.tint: expected a colour"},
        {R"({"type": "Probe", "size": [1, 2, 3]})", "Probe.size: expected [x, y]"},
        {R"({"type": "Probe", "steps": "1,2"})", "Probe.steps: expected a list"},
        {R"({"type": "Probe", "target": "Nowhere"})", R"(Probe.target: no object "Nowhere" under "Root")"},
        {R"({"type": "Probe", "peer": "Plain"})", R"(Probe.peer: object "Plain" has no Probe component)"},
    };
    int i = 0;
    for (const Case& c : cases) {
        std::string key = "P/Bad" + std::to_string(i++) + ".prefab";
        // Plain has no component, so a path can fail in two ways: "Nowhere" finds no object, while
        // "Plain" finds one that lacks the wanted component.
        Write(key, std::string(R"({"name": "Root", "children": [{"name": "Plain"}, {"name": "Child", "components": [)") +
                       c.component + "]}]}");
        AssetHandle asset = loader.Load(key);  // the file itself is well formed
        try {
            asset.Instantiate(nullptr);
            ADD_FAILURE() << c.component << " was accepted";
        } catch (const AssetError& e) {
            EXPECT_EQ(e.Key(), key);
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        // Asked before the next step, so the tree must be out of reach as soon as the exception
        // arrives, not only when the frame ends.
        EXPECT_EQ(GameObject::Find("Root"), nullptr) << "the partial tree is destroyed";
        StepFrame();
    }
}

TEST_F(AssetsTest, NestedPrefabsTakeOverridesAndKeepTheirOwnReferences) {
    // The target "Label" is written from Ball's own root. Inside the screen the same object sits
    // at "Ball1/Label" or "Ball2/Label", so the path must not be resolved from the screen's root.
    Write("P/Ball.prefab", R"({"name": "Ball", "position": [5, 5, 0],
        "components": [{"type": "Probe", "label": "ball", "target": "Label", "speed": 2}],
        "children": [{"name": "Label"}]})");
    // Overrides are matched by component type name: Ball2's "Probe" entry changes the label of the
    // one Ball brings along, while "Probe2" matches nothing there and is added.
    Write("P/Screen.prefab", R"({"name": "Screen",
        "components": [{"type": "Probe", "target": "Ball2/Label"}],
        "children": [
            {"prefab": "P/Ball.prefab", "name": "Ball1"},
            {"prefab": "P/Ball.prefab", "name": "Ball2", "active": false, "position": [1, 0, 0],
             "components": [{"type": "Probe", "label": "second"}, {"type": "Probe2"}],
             "children": [{"name": "Extra"}]}
        ]})");
    // Has to come before the load, because parsing refuses unknown types. It is the same class
    // under a second name, which is enough to count as another type.
    ComponentTypes::Register<Probe>("Probe2");
    // The handle is a temporary and is gone after this line, while the objects stay in the scene.
    GameObject& screen = loader.Load("P/Screen.prefab").Instantiate(nullptr);

    GameObject* ball1 = screen.FindChild("Ball1");
    GameObject* ball2 = screen.FindChild("Ball2");
    ASSERT_TRUE(ball1 && ball2);
    EXPECT_EQ(ball1->transform().LocalPosition(), Vec3(5, 5, 0));
    EXPECT_EQ(ball2->transform().LocalPosition(), Vec3(1, 0, 0));
    EXPECT_TRUE(ball1->ActiveSelf());
    EXPECT_FALSE(ball2->ActiveSelf());
    EXPECT_NE(ball2->FindChild("Extra"), nullptr);

    Probe* p1 = ball1->GetComponent<Probe>();
    // Ball2 holds two components of class Probe; the checks below need the overridden one, which
    // comes first.
    Probe* p2 = ball2->GetComponent<Probe>();
    EXPECT_EQ(p1->label, "ball");
    EXPECT_EQ(p2->label, "second") << "an override replaces the property";
    EXPECT_FLOAT_EQ(p2->speed, 2) << "and keeps the others";
    EXPECT_EQ(ball2->Components().size(), 2u) << "a component of a new type is added";
    EXPECT_EQ(p1->target, ball1->FindChild("Label")) << "references resolve inside each instance";
    EXPECT_EQ(p2->target, ball2->FindChild("Label"));
    EXPECT_EQ(screen.GetComponent<Probe>()->target, ball2->FindChild("Label"));
    // The nested file was only needed while parsing.
    EXPECT_FALSE(loader.IsLoaded("P/Ball.prefab"));
}

TEST_F(AssetsTest, UnknownPropertiesAreReportedAsWarnings) {
    Write("P/Typo.prefab", R"({"components": [{"type": "Probe", "sped": 3}]})");
    // Starts before the load, so the warning is caught whichever of the two stages writes it.
    log::Capture capture;
    GameObject& root = loader.Load("P/Typo.prefab").Instantiate(nullptr);
    EXPECT_EQ(root.Name(), "Typo") << "the root is named after the file when the data gives no name";
    EXPECT_TRUE(capture.Contains("Probe.sped is not a property of Probe")) << "typos must not pass silently";
}

TEST_F(AssetsTest, LoadAsyncReadsInTheNextFrameAndSharesLoadedAssets) {
    Write("Data/a.txt", "A");
    Task<AssetHandle> fresh = loader.LoadAsync("Data/a.txt");
    // The file exists, yet a key that is not loaded waits for the next frame; nothing may be read
    // during the call itself.
    EXPECT_FALSE(fresh.Done());
    EXPECT_FALSE(loader.IsLoaded("Data/a.txt"));
    StepFrame();
    ASSERT_TRUE(fresh.Done());
    // The test is no coroutine, so it takes the result by hand, which it does only once the task
    // is done.
    AssetHandle handle = fresh.await_resume();
    EXPECT_EQ(handle.Text(), "A");

    // Completes without a frame only because the asset is still loaded, held by the handle above.
    Task<AssetHandle> again = loader.LoadAsync("Data/a.txt");
    ASSERT_TRUE(again.Done()) << "a loaded key completes at once";
    EXPECT_EQ(again.await_resume().Text().data(), handle.Text().data());

    // A missing file does not throw at the call. The error waits in the task and comes out when
    // the result is taken.
    Task<AssetHandle> missing = loader.LoadAsync("Data/none.txt");
    StepFrame();
    ASSERT_TRUE(missing.Done());
    EXPECT_THROW(missing.await_resume(), AssetError);
}

TEST_F(AssetsTest, LoadsWaitingWhenTheLoaderIsDisposedAreCancelled) {
    Write("Data/a.txt", "A");
    Task<AssetHandle> waiting = loader.LoadAsync("Data/a.txt");
    // The file exists, so only the disposal can keep this load from succeeding. The task must
    // still end, with a cancellation rather than an asset error, or whoever awaits it would wait
    // forever.
    loader.Dispose();
    StepFrame();
    ASSERT_TRUE(waiting.Done());
    EXPECT_THROW(waiting.await_resume(), TaskCancelled);
}

TEST_F(AssetsTest, PngTexturesDecodeToRgba) {
    // Width and height differ, so swapped sides would show, and so do the three colour values
    // below, so swapped channels would show too.
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(image, nullptr, SDL_MapRGBA(image->format, 10, 20, 30, 255));
    std::filesystem::create_directories(dir / "Tex");
    ASSERT_EQ(IMG_SavePNG(image, (dir / "Tex/dot.png").string().c_str()), 0);
    SDL_FreeSurface(image);

    auto texture = loader.Load("Tex/dot.png").Texture();
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Width(), 3);
    EXPECT_EQ(texture->Height(), 2);
    EXPECT_EQ(texture->Surface()->format->format, SDL_PIXELFORMAT_RGBA32);
    // RGBA32 means the bytes lie in memory as red, green, blue, alpha on every platform, so px[0]
    // is the red of the first pixel.
    const uint8_t* px = static_cast<const uint8_t*>(texture->Surface()->pixels);
    EXPECT_EQ(px[0], 10);
    EXPECT_EQ(px[1], 20);
    EXPECT_EQ(px[2], 30);

    Write("Tex/broken.png", "not a png");
    EXPECT_NE(std::string(LoadError("Tex/broken.png").what()).find("cannot decode image"), std::string::npos);
}

TEST_F(AssetsTest, ProviderBindsTheLoaderAndTheEngineComponentTypes) {
    Write("Data/a.txt", "A");
    ServiceRegistry registry;
    registry.AddProvider(std::make_unique<AssetLoaderProvider>(dir.Path()));
    Task<> run = registry.RunAsync();
    // Gives up after five frames, so a provider that never finishes fails the assertion below
    // instead of hanging the test.
    for (int i = 0; i < 5 && !run.Done(); ++i) StepFrame();
    ASSERT_TRUE(run.Done());
    run.await_resume();
    EXPECT_EQ(registry.Get<AssetLoader>().Load("Data/a.txt").Text(), "A");
    // The fixture itself registers only Probe; the engine's own types are expected from the
    // provider's run.
    for (const char* type : {"AudioSource", "AudioListener", "ParticleSystem", "SpriteRenderer", "Camera", "RectTransform",
                             "Canvas", "CanvasGroup", "Image", "Text", "Button", "Scrollbar", "TextInput", "TextMesh"})
        EXPECT_TRUE(ComponentTypes::Has(type)) << type;
}

TEST(ComponentTypesTest, ANameCannotChangeItsClass) {
    // Uses a name of its own, because the registry is shared and "Probe" belongs to the fixture.
    ComponentTypes::Register<Probe>("ProbeOnce");
    EXPECT_NO_THROW(ComponentTypes::Register<Probe>("ProbeOnce"));
    struct Other : Component {};
    EXPECT_THROW(ComponentTypes::Register<Other>("ProbeOnce"), std::logic_error);
    EXPECT_TRUE(ComponentTypes::Create("ProbeOnce") != nullptr);
    // An unknown name gives null here; it is the prefab loader that turns it into an error.
    EXPECT_EQ(ComponentTypes::Create("NoSuchType"), nullptr);
}

}  // namespace
