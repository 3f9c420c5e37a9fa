/*
 * Checks how JSON content becomes live objects and how mistakes in it are reported. Two test
 * components, Mover and Holder, register their fields by name; the tests write small files to a
 * temporary content folder, load them as templates and often instantiate these into the scene. The
 * templates' references are followed through loading, saving and cloning. A table of broken files
 * shows that a mistake is logged once, with its place, and that loading goes on where it can. The
 * content root, the layer names and the load-on-first-use switch are set through static calls, so
 * they must be in place before a template is loaded.
 */
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "support/TempDir.h"
#include "support/TestScene.h"

using namespace Engine;

namespace {

// A plain struct, not a component. It shows that a list can hold reflected structs with fields and
// lists of their own.
struct Tint {
    Color color{1, 1, 1, 1};
    std::vector<float> weights;
    static void Reflect(TypeBuilder<Tint>& t) {
        t.Field("color", &Tint::color).Field("weights", &Tint::weights);
    }
};

// Carries the field kinds the loader has to read: numbers, text, an enum, vectors, lists, nested
// structs and references. The defaults matter to the tests, since a field that cannot be read has
// to keep its default.
class Mover : public Component {
public:
    // The gap before 5 is deliberate test data: a loader that took the position in the list for
    // the value would turn "Fly" into 2.
    enum class Mode { Walk = 0, Run = 1, Fly = 5 };
    TR_NESTED_ENUM(Mode, {"Walk", 0}, {"Run", 1}, {"Fly", 5})

    float speed = 5;
    int lives = 3;
    bool loop = false;
    std::string label = "none";
    Mode mode = Mode::Walk;
    Vec3 offset{0, 1, 0};
    // The content files give this as three angles, such as [0, 45, 0], and loading turns them into
    // a quaternion.
    Quat turn{1, 0, 0, 0};
    std::vector<int> steps;
    std::vector<Tint> tints;
    // Written in content as a path that starts with the name of the file's own root object, as in
    // "Runner/Body/Hand".
    Ref<SceneObject> target;
    // A reference to a component is also written as an object path; the component is then found on
    // that object by its type.
    Ref<Mover> partner;
    std::vector<Ref<SceneObject>> waypoints;
    int secret = 7;

    // The strings are the keys used in content files, and a key that is not listed here is
    // reported as unknown. The last field is marked NotSaved.
    static void Reflect(TypeBuilder<Mover>& t) {
        t.Field("speed", &Mover::speed)
            .Field("lives", &Mover::lives)
            .Field("loop", &Mover::loop)
            .Field("label", &Mover::label)
            .Field("mode", &Mover::mode)
            .Field("offset", &Mover::offset)
            .Field("turn", &Mover::turn)
            .Field("steps", &Mover::steps)
            .Field("tints", &Mover::tints)
            .Field("target", &Mover::target)
            .Field("partner", &Mover::partner)
            .Field("waypoints", &Mover::waypoints)
            .Field("secret", &Mover::secret, NotSaved);
    }
};
// Content files use this registered name as the component type, not the class name.
TR_COMPONENT(Mover, "TestMover")

class Holder : public Component {
public:
    // Holds a path to another template, which by default is not parsed until the reference is
    // first used.
    AssetRef<Template> part;
    static void Reflect(TypeBuilder<Holder>& t) { t.Field("part", &Holder::part); }
};
TR_COMPONENT(Holder, "TestHolder")

class ContentTest : public Testing::SceneTest {
protected:
    // The order of the layer names gives their numbers, so "Player" is layer 2 in the tests below.
    void SetUp() override {
        SceneTest::SetUp();
        Resources::SetContentRoot(dir.Path());
        Layers::Set({"Default", "CollectableItem", "Player"});
    }
    // The layer table outlives a single test, so it is put back to the one default name before the
    // base class cleans up.
    void TearDown() override {
        Layers::Set({"Default"});
        SceneTest::TearDown();
    }
    // gtest creates a new fixture object for each test, so the folder lives as long as one test
    // does.
    Testing::TempDir dir;
};

// One file with a value for each saved Mover field. The references point to the root itself, to a
// child and to a grandchild, and "Body" has a Mover of its own, so a partner resolved to the wrong
// object would show.
const char* kRunner = R"({"objects": [{
  "name": "Runner", "layer": "Player", "position": [1, 2, 3], "rotation": [0, 90, 0],
  "components": [{"type": "TestMover", "fields": {
     "speed": 8.5, "lives": 2, "loop": true, "label": "fast", "mode": "Fly", "offset": [1, 2, 3],
     "turn": [0, 45, 0], "steps": [0, 5, 10], "tints": [{"color": "#ff8000", "weights": [0.5]}],
     "target": "Runner/Body/Hand", "partner": "Runner/Body", "waypoints": ["Runner", "Runner/Body"]}}],
  "children": [{"name": "Body", "components": [{"type": "TestMover", "fields": {"label": "body"}}],
                "children": [{"name": "Hand", "active": false}]}]
}]})";

TEST_F(ContentTest, LoadsEveryFieldKindAndResolvesPaths) {
    dir.Write("Runner.json", kRunner);
    LogCapture log;
    auto tpl = Resources::LoadTemplate("Runner");
    // Stops here if loading failed, because the lines below follow these pointers.
    ASSERT_TRUE(tpl && tpl->Root());
    EXPECT_EQ(log.Count(Log::Level::Error), 0) << (log.Lines().empty() ? "" : log.Lines()[0].text);
    SceneObject& root = *tpl->Root();
    EXPECT_EQ(root.Layer(), 2);
    EXPECT_NEAR(root.Forward().x, 1.0f, 1e-5f);
    auto* m = root.GetComponent<Mover>();
    ASSERT_TRUE(m);
    EXPECT_FLOAT_EQ(m->speed, 8.5f);
    EXPECT_EQ(m->mode, Mover::Mode::Fly);
    EXPECT_EQ(m->steps, (std::vector<int>{0, 5, 10}));
    ASSERT_EQ(m->tints.size(), 1u);
    // The green part of "#ff8000" is hex 80, which is 128, so the channel becomes 128/255, about
    // 0.502.
    EXPECT_NEAR(m->tints[0].color.g, 128 / 255.0f, 1e-6f);
    EXPECT_EQ(m->target.Get(), root.Find("Body/Hand"));
    // The path names the object "Body", but the field must end up holding the Mover on it.
    EXPECT_EQ(m->partner.Get(), root.Find("Body")->GetComponent<Mover>());
    ASSERT_EQ(m->waypoints.size(), 2u);
    EXPECT_EQ(m->waypoints[1].Get(), root.Find("Body"));
    EXPECT_FALSE(root.Find("Body/Hand")->ActiveSelf());
}

// Loads, saves and loads again from the saved JSON without a file in between. Comparing against a
// second save catches values that are lost or change their form on the way.
TEST_F(ContentTest, RoundTripLoadSaveLoadGivesEqualFields) {
    dir.Write("Runner.json", kRunner);
    auto first = Resources::LoadTemplate("Runner");
    Json saved = first->ToJson();
    LoadContext ctx("roundtrip");
    LogCapture log;
    auto second = Template::FromJson(saved, "roundtrip", ctx);
    EXPECT_EQ(ctx.errors, 0);
    ASSERT_TRUE(second->Root());
    const TypeInfo& info = TypeOf<Mover>();
    auto* a = first->Root()->GetComponent<Mover>();
    auto* b = second->Root()->GetComponent<Mover>();
    // The two components point into different trees. Each is written relative to its own root, so
    // the references become equal paths and the results can be compared.
    EXPECT_EQ(info.WriteFields(a, {first->Root()}), info.WriteFields(b, {second->Root()}));
    EXPECT_EQ(b->target.Get(), second->Root()->Find("Body/Hand"));
    EXPECT_EQ(saved, second->ToJson());
}

// References to objects inside the template must move to the clone's own copies, or clones would
// steer the template. A reference to an object outside has no copy and must stay as it is.
TEST_F(ContentTest, CloneRemapsReferencesInsideAndKeepsOutside) {
    dir.Write("Runner.json", kRunner);
    auto tpl = Resources::LoadTemplate("Runner");
    auto& outside = scene->CreateObject("Outside");
    // Becomes waypoint 2, after the two from the file. It is added to the loaded template itself,
    // before the clone is made.
    tpl->Root()->GetComponent<Mover>()->waypoints.emplace_back(outside);
    Ref<SceneObject> clone = scene->Instantiate(*tpl);
    auto* m = clone->GetComponent<Mover>();
    EXPECT_EQ(m->target.Get(), clone->Find("Body/Hand"));
    EXPECT_NE(m->target.Get(), tpl->Root()->Find("Body/Hand"));
    EXPECT_EQ(m->partner.Get(), clone->Find("Body")->GetComponent<Mover>());
    EXPECT_EQ(m->waypoints[0].Get(), clone.Get());
    EXPECT_EQ(m->waypoints[2].Get(), &outside);
    EXPECT_FLOAT_EQ(m->speed, 8.5f);
    EXPECT_NEAR(clone->Position().y, 2.0f, 1e-6f);
}

// A list nested 100000 levels deep, far beyond the limit of 128, which would strain a reader that
// calls itself for each level. It is kept as a string of its own because the case table holds just
// a pointer to its text, which has to stay valid while the tests run.
const std::string kDeep =
    R"({"objects": [{"name": "A", "components": [{"type": "TestMover", "fields": {"steps": )" +
    std::string(100000, '[') + std::string(100000, ']') + "}}]}]}";

// A valid list of 20000 numbers, a 0 followed by 19999 times ",1". That is twice the 10000
// elements that are read from a list.
const std::string kLongList =
    R"({"objects": [{"name": "A", "components": [{"type": "TestMover", "fields": {"steps": [0)" +
    [] {
        std::string tail;
        for (int i = 1; i < 20000; ++i)
            tail += ",1";
        return tail;
    }() +
    "]}}]}]}";

// One broken file and a part of the message it must cause. The name also becomes the name of the
// test.
struct BadCase {
    const char* name;
    const char* file; // nullptr: no file at all
    const char* expect;
};

// gtest finds this by the argument type when it prints a parameter. Without it a failure would
// show the raw bytes of the three pointers.
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class BadContentTest : public ContentTest, public ::testing::WithParamInterface<BadCase> {};

// Exactly one error is wanted, so a single mistake may not set off a chain of further messages.
// The line must contain the expected text and the resource name, so an author can find the place.
TEST_P(BadContentTest, ReportsOneClearErrorAndGoesOn) {
    const BadCase& c = GetParam();
    // A case without a file leaves the folder empty, which makes the load below hit a missing
    // file.
    if (c.file) dir.Write("Bad.json", c.file);
    LogCapture log;
    auto tpl = Resources::LoadTemplate("Bad");
    // An ASSERT, because the next lines read the first log line and must not run on an empty list.
    ASSERT_EQ(log.Count(Log::Level::Error), 1) << (log.Lines().empty() ? "no line" : log.Lines()[0].text);
    EXPECT_NE(log.Lines()[0].text.find(c.expect), std::string::npos) << log.Lines()[0].text;
    EXPECT_NE(log.Lines()[0].text.find("content/Bad"), std::string::npos) << log.Lines()[0].text;
    // Depending on the mistake there may be no template, no root or a partly filled tree. Whatever
    // came through is put into the scene and run for a frame.
    if (tpl && tpl->Root()) scene->Instantiate(*tpl); // what was loaded still works
    Frames(1);
}

// The cases range from files that do not parse to single values that do not fit. Numbers are
// checked against their target type: 1e30 is a whole number but too large for an int, and 1e300
// fits a double but not a float, whose largest value is about 3.4e38. Where a value sits in a
// list, the message gives its index, as in steps[1]. The lambda at the end names the tests, so the
// names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadContentTest,
    ::testing::Values(
        BadCase{"MissingFile", nullptr, "file not found"},
        BadCase{"MalformedJson", R"({"objects": [ {"name": "A", )",
                "malformed JSON: [json.exception.parse_error"},
        BadCase{"EmptyFile", "", "malformed JSON: [json.exception.parse_error"},
        BadCase{"TrailingText", R"({"objects": []} and more)", "malformed JSON: [json.exception.parse_error"},
        BadCase{
            "BadColourDigits",
            R"({"objects": [{"name": "A", "components": [{"type": "TestMover", "fields": {"tints": [{"color": "#ff80zz"}]}}]}]})",
            "bad colour \"#ff80zz\""},
        BadCase{
            "SignedColour",
            R"({"objects": [{"name": "A", "components": [{"type": "TestMover", "fields": {"tints": [{"color": "#-12345"}]}}]}]})",
            "bad colour \"#-12345\""},
        BadCase{"UnknownComponent", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
                "objects[0].components[0].type: unknown component type \"Nope\""},
        BadCase{
            "WrongFieldType",
            R"({"objects": [{"name": "A", "components": [{"type": "TestMover", "fields": {"speed": "fast"}}]}]})",
            "objects[0].components[0](TestMover).fields.speed: expected a number"},
        BadCase{
            "UnknownField",
            R"({"objects": [{"name": "A", "components": [{"type": "TestMover", "fields": {"sped": 1}}]}]})",
            "fields.sped: unknown field"},
        BadCase{
            "UnresolvedReference",
            R"({"objects": [{"name": "A", "components": [{"type": "TestMover", "fields": {"target": "A/Nope"}}]}]})",
            "unresolved reference \"A/Nope\""},
        BadCase{
            "BadEnumName",
            R"({"objects": [{"name": "A", "components": [{"type": "TestMover", "fields": {"mode": "Swim"}}]}]})",
            "unknown enum name \"Swim\""},
        BadCase{
            "BadListItem",
            R"({"objects": [{"name": "A", "components": [{"type": "TestMover", "fields": {"steps": [1, "x"]}}]}]})",
            "fields.steps[1]: expected an integer"},
        BadCase{
            "IntegerAboveTheSigned64BitRange",
            R"({"objects": [{"name": "A", "components": [{"type": "TestMover", "fields": {"lives": 18446744073709551615}}]}]})",
            "fields.lives: integer 18446744073709551615 out of range"},
        BadCase{
            "HugeWholeFloatForAnInteger",
            R"({"objects": [{"name": "A", "components": [{"type": "TestMover", "fields": {"lives": 1e30}}]}]})",
            "fields.lives: integer 1e+30 out of range"},
        BadCase{
            "NumberBeyondTheFloatRange",
            R"({"objects": [{"name": "A", "components": [{"type": "TestMover", "fields": {"speed": 1e300}}]}]})",
            "fields.speed: number 1e+300 out of range"},
        BadCase{
            "VectorBeyondTheFloatRange",
            R"({"objects": [{"name": "A", "components": [{"type": "TestMover", "fields": {"offset": [0, -1e300, 0]}}]}]})",
            "fields.offset: number -1e+300 at [1] out of range"},
        BadCase{"NestedTooDeeply", kDeep.c_str(), "nested deeper than 128 levels"},
        // Fields of the wrong type in the file's own structure once aborted the game.
        BadCase{"NameIsANumber", R"({"objects": [{"name": 5}]})",
                "objects[0].name: expected a string, got integer 5"},
        BadCase{"OverridePathIsANumber", R"({"objects": [{"name": "A", "overrides": [{"path": 5}]}]})",
                "objects[0].overrides[0].path: expected a string, got integer 5"},
        BadCase{"OverrideComponentIsAList",
                R"({"objects": [{"name": "A", "overrides": [{"path": "", "component": ["TestMover"]}]}]})",
                "overrides[0].component: expected a string, got array"},
        BadCase{
            "ReferenceIndexIsText",
            R"({"objects": [{"name": "A", "components": [{"type": "TestMover", "fields": {"partner": {"path": "A", "index": "one"}}}]}]})",
            "fields.partner: index: expected a component index, got string \"one\""},
        BadCase{"ListTooLong", kLongList.c_str(), "20000 elements; only the first 10000 are read"},
        BadCase{"UnknownLayer", R"({"objects": [{"name": "A", "layer": "Water"}]})", "unknown layer"},
        BadCase{"NoObjects", R"({"things": []})", "needs an \"objects\" array"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContentTest, ReadFileGivesTheWholeFileOrNothing) {
    std::string big(100000, 'x');
    // A reader that treated the data as a C string would stop at this first byte and return
    // nothing.
    big[0] = '\0'; // binary bytes survive
    // A different last byte shows that the end of the file really arrives, not just the right
    // number of bytes.
    big.back() = 'y';
    dir.Write("Big.bin", big);
    EXPECT_EQ(Resources::ReadFile(dir.File("Big.bin")), big);
    dir.Write("Empty.txt", "");
    // An empty file gives an empty string, while a missing one gives no value at all, so callers
    // can tell the two apart.
    EXPECT_EQ(Resources::ReadFile(dir.File("Empty.txt")), std::string());
    EXPECT_EQ(Resources::ReadFile(dir.File("Missing.txt")), std::nullopt);
    EXPECT_EQ(Resources::ReadFile(dir.Path()), std::nullopt); // a folder
}

// The bad field comes first in the file. The speed stays at its default of 5, and the 9 for the
// lives after it is still read.
TEST_F(ContentTest, WrongFieldKeepsItsDefault) {
    dir.Write("A.json", R"({"objects": [{"name": "A", "components": [{"type": "TestMover",
        "fields": {"speed": "fast", "lives": 9}}]}]})");
    LogCapture log;
    auto tpl = Resources::LoadTemplate("A");
    auto* m = tpl->Root()->GetComponent<Mover>();
    EXPECT_FLOAT_EQ(m->speed, 5.0f);
    EXPECT_EQ(m->lives, 9);
}

// A template placed inside another under a new name. The override with an empty path addresses the
// nested root itself and replaces its 1 life with 4, while the fields it does not mention keep the
// values from the inner file.
TEST_F(ContentTest, NestedTemplateWithOverrides) {
    dir.Write("Cup.json", R"({"objects": [{"name": "Cup", "components": [{"type": "TestMover",
        "fields": {"lives": 1, "target": "Cup/Glass"}}], "children": [{"name": "Glass"}]}]})");
    // The raw string needs the extra J in its delimiter because the name "Cup (1)" contains a
    // bracket followed by a quote, which would otherwise end the string.
    dir.Write("Stage.json", R"J({"objects": [{"name": "Stage", "children": [
        {"template": "Cup", "name": "Cup (1)", "position": [0, 0, 4],
         "overrides": [{"path": "", "component": "TestMover", "fields": {"lives": 4}}]}]}]})J");
    LogCapture log;
    auto tpl = Resources::LoadTemplate("Stage");
    EXPECT_EQ(log.Count(Log::Level::Error), 0);
    SceneObject* cup = tpl->Root()->Find("Cup (1)");
    ASSERT_TRUE(cup);
    auto* m = cup->GetComponent<Mover>();
    EXPECT_EQ(m->lives, 4);
    // The inner file says "Cup/Glass", but its root is now called "Cup (1)". The reference must
    // still reach this copy's own glass.
    EXPECT_EQ(m->target.Get(), cup->Find("Glass"));
    EXPECT_FLOAT_EQ(cup->LocalPosition().z, 4.0f);
}

// Three holders whose order the tests rely on: index 0 names a good file, 1 a file that does not
// parse and 2 a file that does not exist.
const char* kHolders = R"({"objects": [{"name": "Holders", "components": [
    {"type": "TestHolder", "fields": {"part": "Cup"}},
    {"type": "TestHolder", "fields": {"part": "Broken"}},
    {"type": "TestHolder", "fields": {"part": "Missing"}}]}]})";

// Separates two kinds of failure. A missing file is noticed while the holder file is read, but a
// broken one has to be parsed before it shows, and that waits for the first use.
TEST_F(ContentTest, AssetFieldsLoadWhenFirstUsedAndFailOnce) {
    dir.Write("Cup.json", R"({"objects": [{"name": "Cup"}]})");
    dir.Write("Broken.json", R"({"objects": [)");
    dir.Write("Holders.json", kHolders);
    LogCapture log;
    auto tpl = Resources::LoadTemplate("Holders");
    // A path with no file behind it is reported with the field, as it is read.
    EXPECT_EQ(
        log.Count(Log::Level::Error, "components[2](TestHolder).fields.part: cannot load asset \"Missing\""),
        1);
    // The count up to this point. The final check allows exactly one more error, the one for the
    // broken file.
    const int atRead = log.Count(Log::Level::Error);
    // Two clones, so six fields share three assets. That is what shows whether results and
    // failures are kept per asset or per field.
    Ref<SceneObject> a = scene->Instantiate(*tpl);
    Ref<SceneObject> b = scene->Instantiate(*tpl);
    std::vector<Holder*> first, second;
    a->GetComponents(first);
    b->GetComponents(second);
    ASSERT_EQ(first.size(), 3u);
    ASSERT_EQ(second.size(), 3u);
    // A broken file shows when it is first used, once however many copies of the field use it.
    EXPECT_EQ(log.Count(Log::Level::Error, "content/Broken: malformed JSON"), 0);
    // Testing the reference counts as a use and starts the load. The same test on the second clone
    // must not parse the file or report it again.
    EXPECT_FALSE(first[1]->part);
    EXPECT_FALSE(second[1]->part);
    EXPECT_EQ(log.Count(Log::Level::Error, "content/Broken: malformed JSON"), 1);
    // Every copy finds the same loaded asset.
    ASSERT_TRUE(first[0]->part && first[0]->part->Root());
    EXPECT_EQ(first[0]->part->Root()->Name(), "Cup");
    // Comparing the pointers shows that both clones share one loaded template, not two equal ones.
    EXPECT_EQ(first[0]->part.Get(), second[0]->part.Get());
    EXPECT_FALSE(first[2]->part);
    EXPECT_EQ(log.Count(Log::Level::Error), atRead + 1);
}

TEST_F(ContentTest, EagerLoadingReportsEveryAssetAsTheFileIsRead) {
    dir.Write("Cup.json", R"({"objects": [{"name": "Cup"}]})");
    dir.Write("Broken.json", R"({"objects": [)");
    dir.Write("Holders.json", kHolders);
    // Has to come before the load, because the switch decides what happens while the fields are
    // read.
    Resources::SetLoadOnFirstUse(false);
    LogCapture log;
    auto tpl = Resources::LoadTemplate("Holders");
    // The broken file now causes two lines during loading, one for the parse error and one for the
    // field that wanted the asset. The missing file is reported for its field as before.
    EXPECT_EQ(log.Count(Log::Level::Error, "content/Broken: malformed JSON"), 1);
    EXPECT_EQ(log.Count(Log::Level::Error, "cannot load asset \"Broken\""), 1);
    EXPECT_EQ(log.Count(Log::Level::Error, "cannot load asset \"Missing\""), 1);
    auto* holder = tpl->Root()->GetComponent<Holder>();
    ASSERT_TRUE(holder->part);
    EXPECT_FALSE(holder->part.asset.IsPending());
}

// Covers both ways a path can point elsewhere: climbing up with ".." and starting at the root of
// the file system. Neither may return any text.
TEST_F(ContentTest, PathsCannotLeaveTheContentFolder) {
    LogCapture log;
    EXPECT_FALSE(Resources::ReadText("../etc/passwd"));
    EXPECT_FALSE(Resources::ReadText("/etc/passwd"));
}

} // namespace
