/*
 * Drives SceneLoader with scene text and checks what it builds or how it refuses. Probe and
 * PoolEntry describe their fields, ranges and methods to the type registry, and the scenes set
 * those fields by name, so a case needs no real game component. The fixture gives each test a
 * content folder on disk, one template file and a few layers and tags. Accepted scenes are read
 * back from a World. Refused ones are judged by the error text and, where a scene was there
 * before, by that scene being left as it was.
 */
#include "platform/scene/scene_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/core/describe.h"
#include "platform/core/world.h"
#include "platform/scene/scene_event.h"

namespace {

enum class Kind { Small, Large };
}  // namespace
// The names given here are the spellings a scene may use, and a bad value is answered with them in
// this order, "(one of: Small, Large)". A new enumerator has to be added here too, and changes
// that message.
ENG_ENUM(Kind, {{"Small", 0}, {"Large", 1}});

namespace eng {
namespace {

// An element of Probe's "pools" list. It has its own Describe, so faults inside a list element get
// a full path: a second entry with size 101 is reported at pools/1/size.
struct PoolEntry {
    std::string tag;
    EntityRef prefab;
    int size = 0;
    static void Describe(TypeBuilder<PoolEntry>& t) {
        t.Field("tag", &PoolEntry::tag)
            .Field("prefab", &PoolEntry::prefab)
            .Field("size", &PoolEntry::size, Between(0, 100));
    }
};

// Holds one field for each kind of value the tests load: numbers, text, vectors, an enum,
// references to objects, templates and components, a layer mask, a list of structs and an event.
// The field and method names are part of the expected messages, so renaming one in Describe breaks
// the scenes and the error texts together.
class Probe : public Component {
  public:
    int count = 3;
    float speed = 1.5f;
    std::string label = "x";
    Vec3 offset{0};
    Vec3 extent{1};
    Kind kind = Kind::Small;
    EntityRef target;
    EntityRef prefab;
    Ref<Probe> buddy;
    LayerMask mask;
    std::vector<PoolEntry> pools;
    SceneEvent onHit;
    // Left out of Describe, so a scene cannot set it. It changes only through Hit and AddHits,
    // which makes it proof that an event really made its call.
    int hits = 0;
    static void Describe(TypeBuilder<Probe>& t) {
        // Ranges differ at their edge: Above(0) refuses a speed of 0 itself, while AtLeast(0)
        // would take it. On a vector the range holds for each part, so extent [1, -0.5, 1] is
        // refused at extent/1.
        t.Field("count", &Probe::count)
            .Field("speed", &Probe::speed, Above(0))
            .Field("label", &Probe::label)
            .Field("offset", &Probe::offset)
            .Field("extent", &Probe::extent, AtLeast(0))
            .Field("kind", &Probe::kind)
            .Field("target", &Probe::target)
            .Field("prefab", &Probe::prefab)
            .Field("buddy", &Probe::buddy)
            .Field("mask", &Probe::mask)
            .Field("pools", &Probe::pools)
            .Field("onHit", &Probe::onHit)
            .Method("Hit", &Probe::Hit)
            .Method("AddHits", &Probe::AddHits)
            .Method("Tag", &Probe::Tag);
    }
    void Hit() { ++hits; }
    void AddHits(int n) { hits += n; }
    // Two parameters of different types let a case fail on the second argument alone: args ["x",
    // 1] is refused at args/1, because 1 is an integer and not a boolean.
    void Tag(std::string text, bool loud) { label = loud ? text + "!" : text; }
};

class SceneLoaderTest : public ::testing::Test {
  protected:
    // Runs before every test, so within one process Probe is registered again and again, and
    // Register has to bear that. The process id in the folder name keeps test processes that run
    // at the same time out of each other's files.
    void SetUp() override {
        Types().Register<Probe>();
        dir_ = std::filesystem::temp_directory_path() / ("squadrun-loader-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "templates");
        Write("templates/bits.json",
              R"({"templates": {"Bit": {"name": "Bit", "components": [{"type": "Probe", "count": 7}]}}})");
        // Includes are looked up under this folder. Layer numbers matter as well: "Ground" at 8
        // and "Default" at 0 turn the mask ["Ground", "Default"] into bits 256 + 1 = 257.
        settings_.contentDir = dir_;
        settings_.layers[0] = "Default";
        settings_.layers[8] = "Ground";
        settings_.tags = {"Untagged", "Player"};
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // The stream is a temporary, so the file is flushed and closed when the statement ends and a
    // load right after it sees all the text. It creates no folders: the parent of rel must exist
    // already, as "templates" does after SetUp.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel) << text; }

    std::filesystem::path dir_;
    ProjectSettings settings_;
};

TEST_F(SceneLoaderTest, BuildsObjectsTemplatesOverridesAndReferences) {
    SceneLoader loader(settings_);
    World world;
    std::string error;
    // Object "a" points at "b" and "b/Kid" before either appears in the text, so references can
    // only be resolved once the objects they name exist. "b/Kid" is an id followed by a child's
    // name. Override keys have the form Component.field, with child names and a slash in front to
    // reach further down, as in "Label/Probe.label".
    const char* scene = R"({
      "include": ["templates/bits.json"],
      "templates": {"Gate": {"components": [{"type": "Probe", "label": "gate"}],
                             "children": [{"name": "Label", "components": [{"type": "Probe", "label": "plain"}]}]}},
      "objects": [
        {"id": "a", "name": "A", "tag": "Player", "layer": "Ground", "position": [1, 2, 3], "rotation": [0, 90, 0],
         "components": [{"type": "Probe", "count": 5, "speed": 2, "label": "hello", "offset": [1, 0, 0],
                         "kind": "Large", "target": {"ref": "b/Kid"}, "prefab": {"template": "Bit"},
                         "buddy": {"ref": "b"}, "mask": ["Ground", "Default"],
                         "pools": [{"tag": "Bullet", "prefab": {"template": "Bit"}, "size": 4}],
                         "onHit": [{"target": {"ref": "b"}, "call": "Probe.AddHits", "args": [2]}]}]},
        {"id": "b", "name": "B", "components": [{"type": "Probe"}], "children": [{"name": "Kid"}]},
        {"template": "Gate", "name": "Gate +4", "override": {"Probe.count": 4, "Label/Probe.label": "+4"}}
      ]})";
    ASSERT_TRUE(loader.LoadText(world, scene, "scenes/test.json", "Test", error)) << error;
    Entity* a = world.FindByName("A");
    ASSERT_NE(a, nullptr);
    Probe* p = a->Get<Probe>();
    EXPECT_EQ(p->count, 5);
    EXPECT_EQ(p->speed, 2.0f);
    EXPECT_EQ(p->label, "hello");
    EXPECT_EQ(p->kind, Kind::Large);
    EXPECT_EQ(p->target.Get(), world.FindPath("B/Kid"));
    ASSERT_TRUE(p->prefab);
    // A template reference yields the template itself and not a copy placed in the scene. Its
    // count of 7 comes from templates/bits.json, which shows the include was read.
    EXPECT_TRUE(p->prefab->isTemplate());
    EXPECT_EQ(p->prefab->Get<Probe>()->count, 7);
    EXPECT_EQ(p->buddy.Get(), world.FindByName("B")->Get<Probe>());
    EXPECT_EQ(p->mask.bits, (1u << 8) | 1u);
    ASSERT_EQ(p->pools.size(), 1u);
    EXPECT_EQ(p->pools[0].size, 4);
    EXPECT_EQ(a->tag(), "Player");
    EXPECT_EQ(a->layer(), 8);
    EXPECT_NEAR(a->transform().eulerAngles().y, 90, 1e-3);
    Entity* gate = world.FindByName("Gate +4");
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->Get<Probe>()->count, 4);
    // The override named only count on the root, so the label from the template must survive,
    // while the child's "plain" is replaced by "+4".
    EXPECT_EQ(gate->Get<Probe>()->label, "gate");
    EXPECT_EQ(gate->FindChild("Label")->Get<Probe>()->label, "+4");
    EXPECT_EQ(loader.ids().at("a").Get(), a);
    // B starts with 0 hits and the scene binds AddHits with the argument 2, so one Invoke must
    // leave exactly 2.
    p->onHit.Invoke();
    EXPECT_EQ(world.FindByName("B")->Get<Probe>()->hits, 2);
    EXPECT_EQ(world.sceneName(), "Test");
}

TEST_F(SceneLoaderTest, FaultsNameFilePathAndReason) {
    struct Case {
        const char* scene;
        const char* message;
    };
    // Each scene holds one fault, and the path in its message is a JSON pointer. A slash inside a
    // key is therefore written ~1: the override key "Kid/Probe.count" shows up as
    // Kid~1Probe.count.
    const Case cases[] = {
        {R"({"objects": [{"components": [{"type": "Nope"}]}]})",
         "scenes/bad.json: /objects/0/components/0/type: unknown component type 'Nope'"},
        {R"({"objects": [{"components": [{"type": "Probe", "cont": 1}]}]})",
         "scenes/bad.json: /objects/0/components/0/cont: unknown field 'cont' of Probe"},
        {R"({"objects": [{"components": [{"type": "Probe", "count": "many"}]}]})",
         "scenes/bad.json: /objects/0/components/0/count: expected an integer, got a string"},
        {R"({"objects": [{"components": [{"type": "Probe", "offset": [1, "x", 0]}]}]})",
         "scenes/bad.json: /objects/0/components/0/offset/1: expected a number, got a string"},
        {R"({"objects": [{"components": [{"type": "Probe", "kind": "Huge"}]}]})",
         "scenes/bad.json: /objects/0/components/0/kind: unknown value \"Huge\" (one of: Small, Large)"},
        {R"({"objects": [{"components": [{"type": "Probe", "target": {"ref": "ghost"}}]}]})",
         "scenes/bad.json: /objects/0/components/0/target/ref: no object with id 'ghost'"},
        {R"({"objects": [{"components": [{"type": "Probe", "prefab": {"template": "Ghost"}}]}]})",
         "scenes/bad.json: /objects/0/components/0/prefab/template: unknown template 'Ghost'"},
        {R"({"objects": [{"id": "x"}, {"id": "x"}]})", "scenes/bad.json: /objects/1/id: duplicate id 'x'"},
        {R"({"objects": [{"layer": "Lava"}]})", "scenes/bad.json: /objects/0/layer: unknown layer \"Lava\""},
        {R"({"objects": [{"tag": "Boss"}]})", "scenes/bad.json: /objects/0/tag: unknown tag 'Boss'"},
        {R"({"objects": [{"template": "Missing"}]})",
         "scenes/bad.json: /objects/0/template: unknown template 'Missing'"},
        {R"({"objects": [{"colour": 1}]})", "scenes/bad.json: /objects/0/colour: unknown entry 'colour'"},
        {R"({"objects": [{"components": [{"type": "Probe", "mask": ["Lava"]}]}]})",
         "scenes/bad.json: /objects/0/components/0/mask/0: unknown layer 'Lava'"},
        {R"({"templates": {"Loop": {"children": [{"template": "Loop"}]}}})",
         "scenes/bad.json: /templates/Loop/children/0/template: template 'Loop' contains itself"},
        {R"({"include": ["../outside.json"]})",
         "scenes/bad.json: /include/0: path '../outside.json' leaves the content folder"},
        {R"({"include": ["templates/none.json"]})",
         "scenes/bad.json: /include/0: cannot read template file 'templates/none.json'"},
        {R"({"templates": {"Bit": {}}, "include": ["templates/bits.json"]})",
         "scenes/bad.json: /templates/Bit: duplicate template 'Bit' (also in templates/bits.json)"},
        {R"({"objects": [{"id": "t", "components": [{"type": "Probe", "onHit": [{"target": {"ref": "t"}, "call": "Probe.Fly"}]}]}]})",
         "scenes/bad.json: /objects/0/components/0/onHit/0/call: Probe has no callable operation 'Fly'"},
        {R"({"objects": [{"id": "t", "components": [{"type": "Probe", "onHit": [{"target": {"ref": "t"}, "call": "Probe.AddHits"}]}]}]})",
         "scenes/bad.json: /objects/0/components/0/onHit/0/args: Probe.AddHits takes 1 argument(s)"},
        {R"({"include": ["templates/bits.json"], "objects": [{"template": "Bit", "override": {"Kid/Probe.count": 1}}]})",
         "scenes/bad.json: /objects/0/override/Kid~1Probe.count: no child 'Kid' in 'Bit'"},
        {R"({"objects": [{"id": "t", "components": [{"type": "Probe", "onHit": [{"target": {"ref": "t"}, "call": "Probe.AddHits", "args": ["two"]}]}]}]})",
         "scenes/bad.json: /objects/0/components/0/onHit/0/args/0: Probe.AddHits: expected an integer, got a "
         "string"},
        {R"({"objects": [{"id": "t", "components": [{"type": "Probe", "onHit": [{"target": {"ref": "t"}, "call": "Probe.Tag", "args": ["x", 1]}]}]}]})",
         "scenes/bad.json: /objects/0/components/0/onHit/0/args/1: Probe.Tag: expected a boolean, got an "
         "integer"},
        {R"({"objects": [{"components": [{"type": "Probe", "speed": 0}]}]})",
         "scenes/bad.json: /objects/0/components/0/speed: must be above 0, got 0"},
        {R"({"objects": [{"components": [{"type": "Probe", "extent": [1, -0.5, 1]}]}]})",
         "scenes/bad.json: /objects/0/components/0/extent/1: must be at least 0, got -0.5"},
        {R"({"objects": [{"components": [{"type": "Probe", "pools": [{"size": 1}, {"size": 101}]}]}]})",
         "scenes/bad.json: /objects/0/components/0/pools/1/size: must be 0 to 100, got 101"},
        {R"({"include": ["templates/bits.json"], "objects": [{"template": "Bit", "override": {"Probe.speed": -1}}]})",
         "scenes/bad.json: /objects/0/override/Probe.speed: must be above 0, got -1"},
        {R"({"objects": [{"layer": [[[[1]]]]}]})", "scenes/bad.json: /objects/0/layer: unknown layer a list"},
        {R"({"objects": [ {"name": } ]})", "scenes/bad.json: line 1, column 24: syntax error"},
        {R"([1, 2])", "scenes/bad.json: /: expected an object, got a list"},
        {R"({"objects": 1e99999})", "scenes/bad.json: number overflow parsing '1e99999'"},
    };
    // One loader serves all cases, so a failed load may leave nothing behind in it. If "Bit"
    // stayed known after one case, the next one to include templates/bits.json would fail with a
    // duplicate template instead of its own fault.
    SceneLoader loader(settings_);
    for (const Case& c : cases) {
        World world;
        Entity& keep = world.Create("Keep");
        world.SetSceneName("Before");
        std::string error;
        EXPECT_FALSE(loader.LoadText(world, c.scene, "scenes/bad.json", "Bad", error)) << c.scene;
        // Only the start is compared, so what follows the reason, such as the line number, is not
        // pinned here. The comparison still fixes the file, the path and the reason of the first
        // error.
        EXPECT_EQ(error.substr(0, std::string(c.message).size()), c.message) << c.scene;
        // Comparing addresses demands the very same entity. A loader that cleared the world and
        // then put back an equal one would fail.
        EXPECT_EQ(world.FindByName("Keep"), &keep) << "a faulty file leaves the scene alone: " << c.scene;
        EXPECT_EQ(world.sceneName(), "Before");
    }
}

// Nesting that would overflow the stack or take unbounded memory is refused, with the limit
// named; files right at the limits still load.
TEST_F(SceneLoaderTest, DeepNestingIsRefusedAtADocumentedLimit) {
    // Gives exactly `levels` objects, one inside the other: levels - 1 with a children list and an
    // empty one innermost. Each outer object adds two JSON levels, so 300 objects are about 600
    // levels deep. That stays below the parser's 1000 and lets the object limit of 200 be the one
    // that answers.
    auto nestedChildren = [](int levels) {
        std::string text = R"({"objects": [)";
        for (int i = 0; i < levels - 1; ++i) text += R"({"name": "L", "children": [)";
        text += "{}";
        for (int i = 0; i < levels - 1; ++i) text += "]}";
        return text + "]}";
    };
    // Makes T0 lead to T1 and so on up to an empty T(count - 1), either through a child or through
    // a prefab field. The templates are siblings in the text, so the JSON stays shallow however
    // long the chain is, and only the limit on template nesting can stop it.
    auto templateChain = [](int count, bool byField) {
        std::string text = R"({"templates": {)";
        for (int i = 0; i < count; ++i) {
            std::string next = "T" + std::to_string(i + 1);
            text += "\"T" + std::to_string(i) + "\": ";
            if (i + 1 == count)
                text += "{}";
            else if (byField)
                text += R"({"components": [{"type": "Probe", "prefab": {"template": ")" + next + R"("}}]})";
            else
                text += R"({"children": [{"template": ")" + next + R"("}]})";
            text += i + 1 == count ? "" : ", ";
        }
        return text + R"(}, "objects": [{"template": "T0"}]})";
    };
    // A template 150 levels deep, copied 60 levels down: 209 levels in all.
    auto stacked = [&] {
        std::string deep = nestedChildren(150);
        // Cuts the opening {"objects": [ and the closing ]} away, which leaves the single object,
        // 150 deep, to serve as the template's body.
        deep = deep.substr(std::string(R"({"objects": [)").size());
        deep = deep.substr(0, deep.size() - 2);
        std::string text = R"({"templates": {"Deep": )" + deep + R"(}, "objects": [)";
        // The 59 wrappers put the root of the copy on level 60, so it reaches down to 59 + 150 =
        // 209. Neither part passes 200 alone, so the loader has to add the depth of the template
        // to the depth of the place it is copied to.
        for (int i = 0; i < 59; ++i) text += R"({"children": [)";
        text += R"({"template": "Deep"})";
        for (int i = 0; i < 59; ++i) text += "]}";
        return text + "]}";
    };
    // The five levels around the array open within the first 55 columns. The 996th bracket is then
    // level 1001, at column 55 + 996 = 1051, which is the column the message must name.
    std::string deepArray = R"({"objects": [{"components": [{"type": "Probe", "mask": )" +
                            std::string(100000, '[') + std::string(100000, ']') + "}]}]}";
    struct Case {
        const char* what;
        std::string scene;
        const char* message;  // empty: loads
    };
    // The column for 20,000 children follows from the text nestedChildren writes: 13 characters of
    // opening, then 27 for each object. After 499 objects, 2 + 998 = 1000 levels are open, and the
    // next brace stands at 13 + 499 * 27 + 1 = 13487. Changing the wording of the helper moves
    // this number. The last three cases sit right at a limit and must load, which catches a limit
    // that is off by one.
    const Case cases[] = {
        {"20,000 nested children", nestedChildren(20000),
         "scenes/deep.json: line 1, column 13487: lists and objects nest deeper than 1000 levels"},
        {"a 100,000-deep array in a field", deepArray,
         "scenes/deep.json: line 1, column 1051: lists and objects nest deeper than 1000 levels"},
        {"a chain of 10,000 templates", templateChain(10000, false), "templates nest deeper than 50 levels"},
        {"10,000 templates chained by fields", templateChain(10000, true),
         "templates nest deeper than 50 levels"},
        {"300 nested children", nestedChildren(300), "objects nest deeper than 200 levels"},
        {"a deep template copied deep down", stacked(),
         "objects nest deeper than 200 levels (template 'Deep' is 150 deep)"},
        {"200 nested children", nestedChildren(200), ""},
        {"a chain of 50 templates", templateChain(50, false), ""},
        {"50 templates chained by fields", templateChain(50, true), ""},
    };
    SceneLoader loader(settings_);
    for (const Case& c : cases) {
        World world;
        std::string error;
        bool loaded = loader.LoadText(world, c.scene, "scenes/deep.json", "Deep", error);
        if (*c.message == 0) {
            EXPECT_TRUE(loaded) << c.what << ": " << error;
            continue;
        }
        EXPECT_FALSE(loaded) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error.substr(0, 300);
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.what << ": one fault, one line";
    }
}

// Templates that copy each other twice over grow exponentially; the load stops at the budget.
TEST_F(SceneLoaderTest, ObjectAndComponentBudgetsBoundTemplateExplosions) {
    // Each template holds two copies of the one before, so T24 stands for 2^25 - 1 objects, over
    // 33 million, from a few lines of text. The chain is only 25 templates long, so the nesting
    // limits of 50 and 200 do not stop it first.
    std::string text = R"({"templates": {"T0": {"components": [{"type": "Probe"}]})";
    for (int i = 1; i <= 24; ++i) {
        std::string prev = "T" + std::to_string(i - 1);
        text += ", \"T" + std::to_string(i) + R"(": {"children": [{"template": ")" + prev +
                R"("}, {"template": ")" + prev + R"("}]})";
    }
    text += R"(}, "objects": [{"template": "T24"}]})";
    struct Case {
        SceneBudget budget;
        const char* message;
    };
    // The budget gives objects first, then components. Each case sets one tight and the other far
    // out of reach, so the message shows which of the two counts ended the load.
    const Case cases[] = {
        {{10000, 1000000}, "the scene and its templates hold more than 10000 objects"},
        {{1000000, 5000}, "the scene and its templates hold more than 5000 components"},
    };
    for (const Case& c : cases) {
        SceneLoader loader(settings_);
        loader.SetBudget(c.budget);
        World world;
        std::string error;
        EXPECT_FALSE(loader.LoadText(world, text, "scenes/boom.json", "Boom", error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// Every fault of a file at once, in file order, each with its line and the object by id or
// name path; a fault inside a template is named once, however often the template is used.
TEST_F(SceneLoaderTest, ReportsEveryErrorWithObjectAndLine) {
    Write("templates/broken.json",
          "{\"templates\": {\"Broken\": {\"name\": \"Broken\",\n"
          "  \"components\": [{\"type\": \"Probe\", \"speed\": \"fast\"}]}}}");
    const char* scene = R"({
  "include": ["templates/broken.json"],
  "objects": [
    {"id": "rig", "name": "Rig",
     "components": [{"type": "Probe", "count": "many"}]},
    {"name": "Holder", "children": [
      {"name": "Arm", "layer": "Lava"}]},
    {"template": "Broken"},
    {"template": "Broken", "name": "Second"},
    {"id": "t", "components": [{"type": "Probe",
       "onHit": [{"target": {"ref": "t"}, "call": "Probe.AddHits", "args": ["two"]}]}]},
    {"name": "Odd", "colour": 1}
  ]
})";
    // An object is named by its id when it has one, else by the path of names, as in 'Holder/Arm'.
    // The included file's fault comes after those of the scene, although the include stands at the
    // top, and appears once for the two objects that use "Broken".
    const char* expected =
        "scenes/many.json: /objects/0/components/0/count: expected an integer, got a string (line 5, object "
        "'rig')\n"
        "scenes/many.json: /objects/1/children/0/layer: unknown layer \"Lava\" (line 7, object "
        "'Holder/Arm')\n"
        "scenes/many.json: /objects/4/components/0/onHit/0/args/0: Probe.AddHits: expected an integer, got a "
        "string (line 11, object 't')\n"
        "scenes/many.json: /objects/5/colour: unknown entry 'colour' (line 12, object 'Odd')\n"
        "templates/broken.json: /templates/Broken/components/0/speed: expected a number, got a string (line "
        "2, "
        "template 'Broken', object 'Broken')";
    SceneLoader loader(settings_);
    World world;
    world.SetSceneName("Before");
    std::string error;
    EXPECT_FALSE(loader.LoadText(world, scene, "scenes/many.json", "Many", error));
    // Compares the whole report, so an extra, missing or reordered error fails as well.
    EXPECT_EQ(error, expected);
    EXPECT_EQ(world.sceneName(), "Before");

    // Past the limit the report stops, and says so.
    std::string many = R"({"objects": [)";
    for (int i = 0; i < 30; ++i) many += std::string(i ? ", " : "") + R"({"tag": "Boss"})";
    many += "]}";
    EXPECT_FALSE(loader.LoadText(world, many, "scenes/many.json", "Many", error));
    // Thirty faults give 20 error lines, each ended by a line break, and then the closing note.
    // The string still holds the earlier report, so the exact count also shows that a load
    // replaces the old text and does not add to it.
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 20) << error;
    EXPECT_NE(error.find("(stopped after 20 errors"), std::string::npos) << error;
}

// The fixture's settings list no scenes, so the name must be refused by the lookup, with the name
// in the message.
TEST_F(SceneLoaderTest, UnknownSceneNameIsAnError) {
    SceneLoader loader(settings_);
    World world;
    std::string error;
    EXPECT_FALSE(loader.LoadScene(world, "Level 99", error));
    EXPECT_NE(error.find("unknown scene 'Level 99'"), std::string::npos) << error;
}

}  // namespace
}  // namespace eng
