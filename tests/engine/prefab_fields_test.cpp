// Fields bound once to their members: read when the entry has them, kept at the member's own value
// when it does not, and named in every error.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/AssetError.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/PrefabReader.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneManager.h"

using namespace eng;

namespace {

struct Marker : Component {};

// A base whose fields its derived component reads along with its own.
struct Base : Component {
    float speed = 1.5f;
};

// Has members of many kinds, several with defaults that differ from zero or empty, so a reader
// that cleared an absent field would be noticed.
struct Bound : Base {
    int count = 7;
    bool flag = true;
    std::string label = "none";
    Color tint{0, 0, 0, 1};
    Vec2 size{3, 4};
    Vec3 offset{1, 2, 3};
    std::vector<int> steps{9};
    std::vector<std::string> names;
    GameObject* target = nullptr;
    Marker* marker = nullptr;
    Ref<Marker> kept;
    std::vector<Marker*> markers;
    Marker* needed = nullptr;
    float alpha = 0.5f;
    int alphaSets = 0;

    // Clamps to 0..1, so 3 becomes 1 and -2 becomes 0. The call count tells a value that came
    // through here from one written straight to the member.
    void SetAlpha(float a) {
        alpha = a < 0 ? 0 : a > 1 ? 1 : a;
        ++alphaSets;
    }

    void Read(const PrefabReader& r) {
        // &Base::speed is a pointer to a member of Base although the component is a Bound, so the
        // reader has to accept fields of a base class. All fields go into one call, which lets the
        // reader go through them all before it checks the required ones.
        r.Read(*this, Field{"speed", &Base::speed}, Field{"count", &Bound::count}, Field{"flag", &Bound::flag},
               Field{"label", &Bound::label}, Field{"tint", &Bound::tint}, Field{"size", &Bound::size},
               Field{"offset", &Bound::offset}, Field{"steps", &Bound::steps}, Field{"names", &Bound::names},
               Field{"target", &Bound::target}, Field{"marker", &Bound::marker}, Field{"kept", &Bound::kept},
               Field{"markers", &Bound::markers}, Required("needed", &Bound::needed),
               Setter{"alpha", &Bound::alpha, &Bound::SetAlpha});
    }
};

class PrefabFieldsTest : public ::testing::Test {
protected:
    // Three outcomes of a reference by name can be had from this tree: "A" has a Marker, "Plain"
    // exists without one, and any other name is not found.
    void SetUp() override {
        _root = &GameObject::Create("Root");
        _withMarker = &GameObject::Create("A", _root);
        _marker = &_withMarker->AddComponent<Marker>();
        GameObject::Create("Plain", _root);
    }
    void TearDown() override { SceneManager::Reset(); }

    // Reads `props` (with "needed" filled in unless given) into a fresh component.
    std::unique_ptr<Bound> ReadProps(Json props) {
        // Lets a test leave out the required reference. An explicit null counts as present and is
        // left alone, so the "is required" error can still be provoked.
        if (!props.contains("needed")) props["needed"] = "A";
        auto bound = std::make_unique<Bound>();
        PrefabReader reader(props, _context);
        bound->Read(reader);
        // Asked for after Read, since before it no key has been consumed. When Read throws, this
        // line is not reached and _unread keeps its former content.
        _unread = reader.UnreadKeys();
        return bound;
    }

    GameObject* _root = nullptr;
    GameObject* _withMarker = nullptr;
    Marker* _marker = nullptr;
    // The two paths serve as text for error messages; no object called "Child" is created. The
    // scope starts as null because the tree does not exist until SetUp has run, so each test puts
    // _root there before it reads.
    PrefabReader::Context _context{"P/Test.prefab", "Root/Child", "Bound", nullptr};
    std::vector<std::string> _unread;
};

TEST_F(PrefabFieldsTest, AbsentFieldsKeepTheMembersOwnValues) {
    _context.scope = _root;
    std::unique_ptr<Bound> read = ReadProps(Json::object());
    const Bound& b = *read;
    EXPECT_FLOAT_EQ(b.speed, 1.5f);
    EXPECT_EQ(b.count, 7);
    EXPECT_TRUE(b.flag);
    EXPECT_EQ(b.label, "none");
    EXPECT_EQ(b.tint.ToHtmlRGB(), "#000000");
    EXPECT_EQ(b.size, (Vec2{3, 4}));
    EXPECT_EQ(b.offset, (Vec3{1, 2, 3}));
    EXPECT_EQ(b.steps, std::vector<int>{9});
    EXPECT_EQ(b.target, nullptr);
    // Not a default: ReadProps filled in "A", which resolves to the Marker on that object.
    EXPECT_EQ(b.needed, _marker);
    EXPECT_FLOAT_EQ(b.alpha, 0.5f);
    EXPECT_EQ(b.alphaSets, 0) << "a setter runs only for a value the entry gives";
}

TEST_F(PrefabFieldsTest, PresentFieldsAreReadByTheirMembersKind) {
    _context.scope = _root;
    std::unique_ptr<Bound> read = ReadProps(Json::parse(R"({"speed": 4.5, "count": -3, "flag": false, "label": "root",
        "tint": "#FF8000", "size": [10, 20], "offset": [5, 6], "steps": [1, 2], "names": ["x", "y"],
        "target": "Plain", "marker": "A", "kept": "A", "markers": ["A", null], "alpha": 3})"));
    const Bound& b = *read;
    EXPECT_FLOAT_EQ(b.speed, 4.5f) << "a base class's field binds to the derived component";
    EXPECT_EQ(b.count, -3);
    EXPECT_FALSE(b.flag);
    EXPECT_EQ(b.label, "root");
    EXPECT_EQ(b.tint.ToHtmlRGB(), "#FF8000");
    EXPECT_EQ(b.size, (Vec2{10, 20}));
    // Two numbers are enough for a Vec3, and the missing z becomes 0 instead of keeping the
    // member's default of 3.
    EXPECT_EQ(b.offset, (Vec3{5, 6, 0}));
    EXPECT_EQ(b.steps, (std::vector<int>{1, 2}));
    EXPECT_EQ(b.names, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(b.target, _root->FindChild("Plain"));
    EXPECT_EQ(b.marker, _marker);
    EXPECT_EQ(b.kept.get(), _marker);
    // A null entry keeps its place in the list as a null pointer; it is neither dropped nor an
    // error.
    EXPECT_EQ(b.markers, (std::vector<Marker*>{_marker, nullptr}));
    // The entry gives 3, which SetAlpha clamps to 1; a direct write would have left 3.
    EXPECT_FLOAT_EQ(b.alpha, 1) << "the value goes through the setter";
    EXPECT_EQ(b.alphaSets, 1);
    EXPECT_TRUE(_unread.empty()) << "every bound field counts as read";
}

TEST_F(PrefabFieldsTest, ABadValueOrAMissingRequiredReferenceNamesTheField) {
    _context.scope = _root;
    struct Case {
        const char* props;
        // Matched as a part of the problem text, so an entry needs to spell out only what matters
        // to it. The first one also covers the object path in front of the field name.
        const char* message;
    };
    // Values are not converted to fit: 1.5 is not cut down to an integer, 1 is not taken as true,
    // and the text "1,2" is not split into a list.
    const Case cases[] = {
        {R"({"speed": "fast"})", R"(object "Root/Child", Bound.speed: expected a number)"},
        {R"({"count": 1.5})", "Bound.count: expected an integer"},
        {R"({"flag": 1})", "Bound.flag: expected true or false"},
        {R"({"tint": "#GG0000"})", "Bound.tint: expected a colour"},
        {R"({"size": [1, 2, 3]})", "Bound.size: expected [x, y]"},
        {R"({"steps": "1,2"})", "Bound.steps: expected a list"},
        {R"({"names": [1]})", "Bound.names: expected a list of texts"},
        {R"({"target": "Nowhere"})", R"(Bound.target: no object "Nowhere" under "Root")"},
        {R"({"kept": "Plain"})", R"(Bound.kept: object "Plain" has no Marker component)"},
        {R"({"markers": ["Plain"]})", R"(Bound.markers: object "Plain" has no Marker component)"},
        {R"({"needed": null})", "Bound.needed: is required"},
        {R"({"alpha": "opaque"})", "Bound.alpha: expected a number"},
        // Every field is read before the required ones are checked: the bad value is what is wrong.
        {R"({"needed": null, "label": 3})", "Bound.label: expected a text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.props);
        try {
            ReadProps(Json::parse(c.props));
            // Reached only when nothing was thrown. It records the failure without leaving the
            // loop, so the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const AssetError& e) {
            EXPECT_EQ(e.Key(), "P/Test.prefab");
            EXPECT_NE(e.Problem().find(c.message), std::string::npos) << e.Problem();
        }
    }
}

}  // namespace
