#include "platform/scene/scene_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/world.h"
#include "platform/scene/scene_event.h"

namespace {

enum class Kind { Small, Large };
}  // namespace
ENG_ENUM(Kind, {{"Small", 0}, {"Large", 1}});

namespace eng {
namespace {

struct PoolEntry {
    std::string tag;
    EntityRef prefab;
    int size = 0;
    static void Describe(TypeBuilder<PoolEntry>& t) {
        t.Field("tag", &PoolEntry::tag).Field("prefab", &PoolEntry::prefab).Field("size", &PoolEntry::size);
    }
};

class Probe : public Component {
  public:
    int count = 3;
    float speed = 1.5f;
    std::string label = "x";
    Vec3 offset{0};
    Kind kind = Kind::Small;
    EntityRef target;
    EntityRef prefab;
    Ref<Probe> buddy;
    LayerMask mask;
    std::vector<PoolEntry> pools;
    SceneEvent onHit;
    int hits = 0;
    static void Describe(TypeBuilder<Probe>& t) {
        t.Field("count", &Probe::count)
            .Field("speed", &Probe::speed)
            .Field("label", &Probe::label)
            .Field("offset", &Probe::offset)
            .Field("kind", &Probe::kind)
            .Field("target", &Probe::target)
            .Field("prefab", &Probe::prefab)
            .Field("buddy", &Probe::buddy)
            .Field("mask", &Probe::mask)
            .Field("pools", &Probe::pools)
            .Field("onHit", &Probe::onHit)
            .Method("Hit", &Probe::Hit)
            .Method("AddHits", &Probe::AddHits);
    }
    void Hit() { ++hits; }
    void AddHits(int n) { hits += n; }
};

class SceneLoaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Types().Register<Probe>();
        dir_ = std::filesystem::temp_directory_path() / ("squadrun-loader-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "templates");
        Write("templates/bits.json",
              R"({"templates": {"Bit": {"name": "Bit", "components": [{"type": "Probe", "count": 7}]}}})");
        settings_.contentDir = dir_;
        settings_.layers[0] = "Default";
        settings_.layers[8] = "Ground";
        settings_.tags = {"Untagged", "Player"};
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel) << text; }

    std::filesystem::path dir_;
    ProjectSettings settings_;
};

TEST_F(SceneLoaderTest, BuildsObjectsTemplatesOverridesAndReferences) {
    SceneLoader loader(settings_);
    World world;
    std::string error;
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
    EXPECT_EQ(gate->Get<Probe>()->label, "gate");
    EXPECT_EQ(gate->FindChild("Label")->Get<Probe>()->label, "+4");
    EXPECT_EQ(loader.ids().at("a").Get(), a);
    p->onHit.Invoke();
    EXPECT_EQ(world.FindByName("B")->Get<Probe>()->hits, 2);
    EXPECT_EQ(world.sceneName(), "Test");
}

TEST_F(SceneLoaderTest, FaultsNameFilePathAndReason) {
    struct Case {
        const char* scene;
        const char* message;
    };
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
        {R"({"objects": [ {"name": } ]})", "scenes/bad.json: line 1, column 24: syntax error"},
        {R"([1, 2])", "scenes/bad.json: /: expected an object, got a list"},
        {R"({"objects": 1e99999})", "scenes/bad.json: number overflow parsing '1e99999'"},
    };
    SceneLoader loader(settings_);
    for (const Case& c : cases) {
        World world;
        Entity& keep = world.Create("Keep");
        world.SetSceneName("Before");
        std::string error;
        EXPECT_FALSE(loader.LoadText(world, c.scene, "scenes/bad.json", "Bad", error)) << c.scene;
        EXPECT_EQ(error.substr(0, std::string(c.message).size()), c.message) << c.scene;
        EXPECT_EQ(world.FindByName("Keep"), &keep) << "a faulty file leaves the scene alone: " << c.scene;
        EXPECT_EQ(world.sceneName(), "Before");
    }
}

TEST_F(SceneLoaderTest, UnknownSceneNameIsAnError) {
    SceneLoader loader(settings_);
    World world;
    std::string error;
    EXPECT_FALSE(loader.LoadScene(world, "Level 99", error));
    EXPECT_NE(error.find("unknown scene 'Level 99'"), std::string::npos) << error;
}

}  // namespace
}  // namespace eng
